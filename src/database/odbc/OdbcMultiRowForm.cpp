/*
 * Sends a batch of rows as a few INSERT statements with many rows each, instead of one round trip
 * per row. For decides whether that is worthwhile and how many rows go into one statement. Send
 * then works out the room each column needs, cuts the batch into runs and hands each to Execute,
 * which has Bind prepare and bind the statement, copies the values into the bound buffers and runs
 * it. Prepared statements, buffers and bindings stay in place between batches, so they must be
 * renewed exactly when the row count, a slot size or a column's type changes.
 */
#include "database/odbc/OdbcMultiRowForm.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "database/NullValue.h"
#include "database/odbc/OdbcRowCount.h"
#include "database/odbc/OdbcText.h"

namespace levelizer::database {

namespace {

// The markers of one INSERT of many rows. The databases take far more (SQLite 32766,
// PostgreSQL and MariaDB 65535), but psqlODBC drops the connection for a statement of some
// 7,500 markers; at 2,000 one statement still carries 80 rows of 25 values, and larger ones
// were measured no faster.
constexpr std::size_t kMarkersPerInsert = 2000;

}  // namespace

std::unique_ptr<OdbcMultiRowForm> OdbcMultiRowForm::For(const OdbcRowStatement& statement,
                                                        const std::string& sql, std::size_t markers,
                                                        std::size_t batchRows) {
    if (batchRows < 2 || markers == 0) return nullptr;
    auto insert = MultiRowInsert::From(sql);
    // With 25 markers a row, 2000 / 25 allows 80 rows, or fewer if the batch is smaller. With 1500
    // markers the division gives 1, and one row per statement gains nothing, so the form is not
    // used.
    const std::size_t rowsPerInsert =
        std::min(batchRows, std::max<std::size_t>(1, kMarkersPerInsert / markers));
    if (!insert || rowsPerInsert < 2) return nullptr;
    return std::unique_ptr<OdbcMultiRowForm>(
        new OdbcMultiRowForm(statement, std::move(*insert), rowsPerInsert));
}

OdbcMultiRowForm::OdbcMultiRowForm(const OdbcRowStatement& statement, MultiRowInsert insert,
                                   std::size_t rowsPerInsert)
    : statement_(statement.Handle()),
      session_(statement.Session()),
      insert_(std::move(insert)),
      rowsPerInsert_(rowsPerInsert) {}

BatchOutcome OdbcMultiRowForm::Send(OdbcPendingBatch& pending,
                                    std::optional<std::int64_t>& stored) {
    const OdbcBatch& batch = pending.rows;
    // How each column is bound for this batch. A slot is a power of two of at least 8 bytes,
    // so that the values of the next batch mostly fit the slots already bound, and every slot
    // begins where a UTF-16 value may.
    batchBindings_.resize(batch.Layout().size());
    for (std::size_t column = 0; column < batchBindings_.size(); ++column) {
        Binding& binding = batchBindings_[column];
        binding.binding = batch.Binding(column);
        binding.form = batch.Form(column);
        // Room for the longest value plus its terminator: 9 bytes and a 2-byte terminator make 11,
        // rounded up to 16. Execute copies without a check of its own and relies on this.
        binding.slot = std::bit_ceil(
            std::max<std::size_t>(8, batch.LongestBytes(column) + UnitBytes(binding.form)));
    }
    // At 80 rows per statement, a batch of 200 goes out as 80, 80 and 40.
    for (std::size_t first = 0; first < batch.Rows(); first += rowsPerInsert_) {
        const std::size_t count = std::min(rowsPerInsert_, batch.Rows() - first);
        std::optional<std::int64_t> rows = 0;
        // The refused INSERT wrote nothing.
        if (!Execute(batch, first, count, rows)) return BatchOutcome::Refused(first);
        AddStoredRows(stored, rows);
    }
    return BatchOutcome::Written();
}

bool OdbcMultiRowForm::Bind(Statement& insert, std::size_t count) {
    // The number of rows is part of the SQL text, so a statement prepared for 40 rows cannot serve
    // 30 and is given up with its buffers.
    if (insert.handle && insert.rows != count) insert = Statement{};
    if (!insert.handle) {
        // Kept in a local until it is prepared: after a refusal `insert.handle` is still empty,
        // and the next call tries again.
        auto prepared = std::make_unique<OdbcStatementHandle>(session_);
        prepared->SetTable(statement_.Table());
        std::u16string text = Utf8ToUtf16(session_->SqlText(insert_.Text(count)), "statement");
        if (!SQL_SUCCEEDED(SQLPrepareW(prepared->Get(), reinterpret_cast<SQLWCHAR*>(text.data()),
                                       static_cast<SQLINTEGER>(text.size()))))
            return false;
        insert.handle = std::move(prepared);
        insert.rows = count;
    }
    const std::size_t columns = batchBindings_.size();
    bool relayout = insert.columns.size() != columns;
    for (std::size_t c = 0; !relayout && c < columns; ++c)
        relayout = insert.columns[c].slot != batchBindings_[c].slot;
    // New slot sizes move the offsets and may move the buffers, which leaves the addresses the
    // driver holds stale, so every parameter is bound again below. Slots of 16 and 8 bytes give
    // offsets 0 and 16 and a row of 24.
    if (relayout) {
        insert.columns = batchBindings_;
        insert.rowBytes = 0;
        for (Binding& column : insert.columns) {
            column.offset = insert.rowBytes;
            insert.rowBytes += column.slot;
        }
        insert.values.assign(count * insert.rowBytes, '\0');
        insert.lengths.assign(count * columns, 0);
    }
    const SQLHSTMT statement = insert.handle->Get();
    for (std::size_t c = 0; c < columns; ++c) {
        Binding& bound = insert.columns[c];
        const Binding& wanted = batchBindings_[c];
        if (!relayout && bound.binding == wanted.binding && bound.form == wanted.form) continue;
        bound.binding = wanted.binding;
        bound.form = wanted.form;
        for (std::size_t row = 0; row < count; ++row) {
            // Markers count from 1, row after row: with two columns, the second column of the
            // third row is 2 * 2 + 1 + 1 = 6.
            if (!SQL_SUCCEEDED(SQLBindParameter(
                    statement, static_cast<SQLUSMALLINT>(row * columns + c + 1), SQL_PARAM_INPUT,
                    CTypeOf(bound.form), bound.binding.sqlType, bound.binding.columnSize,
                    bound.binding.decimalDigits,
                    insert.values.data() + row * insert.rowBytes + bound.offset,
                    static_cast<SQLLEN>(bound.slot), &insert.lengths[row * columns + c]))) {
                insert.columns.clear();  // bound in part: all again next time
                return false;
            }
        }
    }
    return true;
}

bool OdbcMultiRowForm::Execute(const OdbcBatch& batch, std::size_t first, std::size_t count,
                               std::optional<std::int64_t>& stored) {
    // The full-size statement and the one for the remainder are kept apart, so that a short last
    // run does not force the full one to be prepared again for the next batch.
    Statement& insert = count == rowsPerInsert_ ? fullInsert_ : restInsert_;
    if (!Bind(insert, count)) return false;
    const std::size_t columns = insert.columns.size();
    for (std::size_t row = 0; row < count; ++row) {
        char* const at = insert.values.data() + row * insert.rowBytes;
        for (std::size_t c = 0; c < columns; ++c) {
            const Binding& column = insert.columns[c];
            const std::string_view value = batch.Value(c, first + row);
            char* const slot = at + column.offset;
            std::memcpy(slot, value.data(), value.size());
            // The terminator some drivers look for.
            std::memset(slot + value.size(), 0, UnitBytes(column.form));
            // Lengths are in bytes, also for UTF-16 text, and leave out the terminator. The driver
            // takes NULL from this field and then ignores the slot's contents.
            insert.lengths[row * columns + c] =
                IsNullValue(value) ? SQL_NULL_DATA : static_cast<SQLLEN>(value.size());
        }
    }
    const bool written = ExecuteCountingRows(*insert.handle, stored);
    if (written) ++statementsSent_;
    return written;
}

}  // namespace levelizer::database
