#include "database/odbc/OdbcStatement.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <system_error>
#include <utility>

#include "database/DataType.h"
#include "database/NullValue.h"
#include "database/RowError.h"
#include "database/StatementTable.h"
#include "database/odbc/OdbcAlteredValue.h"
#include "database/odbc/OdbcRowCount.h"
#include "database/odbc/OdbcText.h"
#include "database/odbc/OdbcTypes.h"
#include "platform/Error.h"
#include "platform/TextConversions.h"

namespace levelizer::database {

namespace {

// A batch is sent early rather than let its arrays grow past this: each value takes the room
// of its column's longest, so one long value would otherwise cost a thousand times its size.
constexpr std::size_t kBatchBytes = std::size_t{16} << 20;

// The markers of one INSERT of many rows. The databases take far more (SQLite 32766,
// PostgreSQL and MariaDB 65535), but psqlODBC drops the connection for a statement of some
// 7,500 markers; at 2,000 one statement still carries 80 rows of 25 values, and larger ones
// were measured no faster.
constexpr std::size_t kMarkersPerInsert = 2000;

bool Written(SQLUSMALLINT status) {
    return status == SQL_PARAM_SUCCESS || status == SQL_PARAM_SUCCESS_WITH_INFO;
}

// The scale a decimal value shows, from its bytes as bound.
SQLSMALLINT ScaleOf(int type, std::string_view value, TextForm form) {
    if (type != adDecimal && type != adNumeric) return 0;
    if (form == TextForm::kUtf8) return DecimalScaleOf(value);
    std::u16string units(value.size() / sizeof(char16_t), u'\0');
    std::memcpy(units.data(), value.data(), units.size() * sizeof(char16_t));
    return DecimalScaleOf(units);
}

std::string QuotedTable(const StatementTableName& table) {
    return table.plain.empty() ? "the table" : Quoted(table.plain);
}

bool HasTransactions(SQLHDBC connection) {
    SQLUSMALLINT capable = SQL_TC_NONE;
    return SQL_SUCCEEDED(
               SQLGetInfoW(connection, SQL_TXN_CAPABLE, &capable, sizeof capable, nullptr)) &&
           capable != SQL_TC_NONE;
}

}  // namespace

OdbcStatement::OdbcStatement(std::shared_ptr<OdbcSession> session, const std::string& sql,
                             std::span<const Parameter> parameters, std::size_t batchRows)
    : statement_(session),
      session_(session),
      markers_(parameters.size()),
      batchRows_(batchRows),
      batch_(session->TextValues()),
      sending_(session->TextValues()) {
    statement_.SetTable(StatementTable(sql));
    const auto watch = session->Watch(
        WaitKind::kWrite, "preparing the statement for " + QuotedTable(statement_.Table()));
    session->ApplyQueryTimeout(statement_.Get(), WaitKind::kWrite);
    std::u16string text = Utf8ToUtf16(session->SqlText(sql), "statement");
    statement_.Check(SQLPrepareW(statement_.Get(), reinterpret_cast<SQLWCHAR*>(text.data()),
                                 static_cast<SQLINTEGER>(text.size())),
                     "the ODBC driver could not prepare the statement");
    CheckPreparedStatement();
    // Not every driver counts the markers; where one does, a mismatch is told now rather than
    // as a vaguer failure of the first row.
    SQLSMALLINT count = 0;
    if (SQL_SUCCEEDED(SQLNumParams(statement_.Get(), &count)) &&
        static_cast<std::size_t>(count) != parameters.size())
        throw Error(Error::kDatabase, "the statement has " + std::to_string(count) +
                                          " parameter markers but the command has " +
                                          std::to_string(parameters.size()) + " parameters");
    values_.resize(parameters.size());
    nulls_.resize(parameters.size());
    lengths_.resize(parameters.size());
    // A batch that fails is rolled back before its rows go again one by one: without
    // transactions that cannot be done, so every row goes at once.
    transactions_ = HasTransactions(statement_.Session().Connection());
    useArrays_ = batchRows_ > 0 && transactions_;
    // psqlODBC takes parameter arrays but sends them one row per round trip; one INSERT of
    // many rows goes in one. The other drivers at hand send arrays whole (MariaDB's was
    // measured faster with arrays than with INSERTs of many rows), so they keep them.
    if (batchRows_ > 1 && markers_ > 0 && session->IsPostgres()) {
        multiRow_ = MultiRowInsert::From(sql);
        rowsPerInsert_ =
            std::min(batchRows_, std::max<std::size_t>(1, kMarkersPerInsert / markers_));
        if (rowsPerInsert_ < 2) multiRow_.reset();
        unnest_ = UnnestInsert::From(sql);
    }
    statement_.Session().Register(this);
}

void OdbcStatement::CheckPreparedStatement() const {
    // Some drivers (psqlODBC, Microsoft's) only note the text at SQLPrepare and have the server
    // look at it when the statement runs, so a missing table or column would be found only at
    // the first row. Asking for the result's shape makes them have it parsed now. Only a
    // refusal of the statement itself (SQLSTATE class 42: syntax or access rule) counts; a
    // driver that cannot describe a statement before it runs is no failure.
    SQLSMALLINT columns = 0;
    const SQLRETURN result = SQLNumResultCols(statement_.Get(), &columns);
    if (SQL_SUCCEEDED(result)) return;
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const bool refused = SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_STMT, statement_.Get(), 1, state,
                                                      &native, nullptr, 0, &length)) &&
                         state[0] == u'4' && state[1] == u'2';
    // A lock held past the limit would hold the first batch up just as long again.
    if (refused || statement_.Session().EndsTheRun(SQL_HANDLE_STMT, statement_.Get()))
        statement_.Check(result, "the database refused the statement");
}

OdbcStatement::~OdbcStatement() {
    SendKeptRows();
    statement_.Session().Unregister(this);
}

void OdbcStatement::SendKeptRows() noexcept {
    try {
        // The batch in flight first, whatever is kept: no thread may outlive this call.
        FinishSending();
        if (!batch_.Empty() && statement_.Session().Connected()) SendAll();
    } catch (...) {
        // Nobody is left to tell; the rows before the refused one are written.
    }
    WaitForSending();
}

void OdbcStatement::CheckCount(std::span<const Parameter> parameters) const {
    if (parameters.size() != markers_)
        throw Error(Error::kDatabase, "the command was prepared with " + std::to_string(markers_) +
                                          " parameters but now has " +
                                          std::to_string(parameters.size()));
}

std::span<const std::string_view> OdbcStatement::ViewsOf(std::span<const Parameter> parameters) {
    views_.clear();
    for (const Parameter& p : parameters) views_.emplace_back(ValueView(p));
    return views_;
}

void OdbcStatement::Execute(std::span<const Parameter> parameters) {
    ExecuteNow(parameters, ViewsOf(parameters), std::nullopt);
}

void OdbcStatement::ExecuteNow(std::span<const Parameter> parameters,
                               std::span<const std::string_view> values,
                               std::optional<std::int64_t> row) {
    statement_.Session().RequireConnected("run the statement");
    CheckCount(parameters);
    SendAll();  // the rows handed over before this one go first
    Convert(parameters, values);
    const auto watch = session_->Watch(
        WaitKind::kWrite, row ? "writing the row of record " + std::to_string(*row)
                              : "running the statement for " + QuotedTable(statement_.Table()));
    BindAndRun(parameters);
}

void OdbcStatement::ExecuteDeferred(std::span<const Parameter> parameters, std::int64_t row) {
    ExecuteDeferred(parameters, ViewsOf(parameters), row);
}

void OdbcStatement::ExecuteDeferred(std::span<const Parameter> parameters,
                                    std::span<const std::string_view> values, std::int64_t row) {
    if (!useArrays_ && !multiRow_) {
        ExecuteNow(parameters, values, row);
        return;
    }
    statement_.Session().RequireConnected("run the statement");
    CheckCount(parameters);
    if (!batch_.Empty() &&
        (!batch_.Takes(parameters) || batch_.ArrayBytesWith(values) > kBatchBytes))
        Send();
    batch_.Add(parameters, values, row);
    if (batch_.Rows() >= batchRows_) Send();
}

void OdbcStatement::Convert(std::span<const Parameter> parameters,
                            std::span<const std::string_view> values) {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        values_[i].clear();
        nulls_[i] = IsNullValue(values[i]);
        const TextForm form = ParameterForm(parameters[i].Type, session_->TextValues());
        if (const std::size_t bad = AppendForDriver(values[i], form, values_[i], scratch_);
            bad != kValidUtf8)
            ThrowNotUtf8("value of the parameter '" + parameters[i].Name + "'", bad);
    }
}

void OdbcStatement::BindAndRun(std::span<const Parameter> layout) {
    // The values may have changed length since the last row, and a text parameter without a
    // size takes its value's length, so every row binds afresh. Binding costs no round trip.
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const Parameter& parameter = layout[i];
        const TextForm form = ParameterForm(parameter.Type, session_->TextValues());
        std::string& value = values_[i];
        const ParameterBinding binding =
            BindingForParameter(parameter.Type, parameter.Size, value.size() / UnitBytes(form),
                                ScaleOf(parameter.Type, value, form), parameter.Name);
        const auto bytes = static_cast<SQLLEN>(value.size());
        lengths_[i] = nulls_[i] ? SQL_NULL_DATA : bytes;
        // A terminator behind the value, for drivers that look for one: a std::string keeps
        // one zero byte there, and a UTF-16 value gets a second.
        if (form == TextForm::kUtf16) value.push_back('\0');
        statement_.Check(
            SQLBindParameter(statement_.Get(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                             CTypeOf(form), binding.sqlType, binding.columnSize,
                             binding.decimalDigits, values_[i].data(),
                             bytes + static_cast<SQLLEN>(UnitBytes(form)), &lengths_[i]),
            "the ODBC driver could not bind the parameter '" + parameter.Name + "'");
    }
    // The row goes in a transaction of its own where the connection has them, so that a value
    // the database changed instead of refusing it refuses the row with nothing of it written.
    // Without one the row is refused all the same, but stays written as the database changed it.
    const SQLHDBC connection = session_->Connection();
    const bool held =
        transactions_ && SQL_SUCCEEDED(SQLSetConnectAttrW(connection, SQL_ATTR_AUTOCOMMIT,
                                                          AsPointer(SQL_AUTOCOMMIT_OFF), 0));
    std::optional<std::int64_t> stored = 0;
    std::optional<std::string> altered;
    try {
        const SQLRETURN result = SQLExecute(statement_.Get());
        // Read before any other call on the handle, which would clear them.
        if (result == SQL_SUCCESS_WITH_INFO)
            altered = AlteredValueInDiagnostics(SQL_HANDLE_STMT, statement_.Get());
        // SQL_NO_DATA: a statement that touched no row, which is no failure.
        if (result != SQL_NO_DATA) {
            statement_.Check(result, "the ODBC driver could not run the statement");
            AddRowCount(stored, statement_.Get());
        }
        DiscardResults(stored);
        if (!altered && session_->ListsWarningsApart())
            altered = AlteredValueInServerWarnings(session_);
    } catch (...) {
        if (held) EndRowTransaction(false);
        throw;
    }
    if (held) EndRowTransaction(!altered);
    if (altered)
        throw Error(Error::kDatabase,
                    "the database changed a value of the row instead of refusing it: " +
                        session_->Mask().Apply(*altered) +
                        (held ? ""
                              : " (the row stays written as changed: the connection could not "
                                "hold it in a transaction)"));
    if (rowsStored_ && stored)
        *rowsStored_ += *stored;
    else
        rowsStored_.reset();
}

void OdbcStatement::EndRowTransaction(bool commit) {
    const SQLHDBC connection = session_->Connection();
    const SecretMask& mask = session_->Mask();
    if (commit && !SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT))) {
        Error error =
            OdbcError("the ODBC driver could not commit the row", SQL_HANDLE_DBC, connection, mask);
        EndRowTransaction(false);
        throw error;
    }
    // Autocommit stays off where the rollback fails: turning it on would commit the row.
    if (!commit && !SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, connection, SQL_ROLLBACK)))
        ThrowOdbcError("the ODBC driver could not roll back a row", SQL_HANDLE_DBC, connection,
                       mask);
    if (!SQL_SUCCEEDED(
            SQLSetConnectAttrW(connection, SQL_ATTR_AUTOCOMMIT, AsPointer(SQL_AUTOCOMMIT_ON), 0)))
        ThrowOdbcError("the ODBC driver could not return to autocommit after a row", SQL_HANDLE_DBC,
                       connection, mask);
}

void OdbcStatement::DiscardResults(std::optional<std::int64_t>& stored) {
    // A server reports some failures (a trigger's, a later statement's) with the results that
    // follow the first one; walking them makes every refusal reach the caller. A driver that
    // counts the rows of each parameter set apart gives each count as a result of its own.
    for (;;) {
        const SQLRETURN result = SQLMoreResults(statement_.Get());
        if (result == SQL_NO_DATA) break;
        statement_.Check(result, "the ODBC driver reported a failure after the statement ran");
        AddRowCount(stored, statement_.Get());
    }
    SQLFreeStmt(statement_.Get(), SQL_CLOSE);
}

void OdbcStatement::Send() {
    // Once the INSERT over column arrays is prepared, a batch goes on a thread of its own
    // while the next one is kept here, and laid out here while the one before is still being
    // sent: the server's work on one overlaps the conversion of the next. A refusal is
    // reported by the next call that sends (FinishSending).
    const bool behind = columnArraysOpen_ && !batch_.Empty();
    if (behind) PostgresArrayInsert::LayOut(batch_, nextLiterals_);
    FinishSending();
    if (batch_.Empty()) return;
    std::swap(batch_, sending_);
    literalsLaidOut_ = behind && columnArraysOpen_;
    if (literalsLaidOut_) {
        std::swap(nextLiterals_, sendingLiterals_);
        try {
            sender_ = std::jthread([this] {
                try {
                    SendBatch();
                } catch (...) {
                    sendFailure_ = std::current_exception();
                }
            });
            return;
        } catch (const std::system_error&) {
            // No thread to be had: the batch goes now.
        }
    }
    SendBatch();
}

void OdbcStatement::SendAll() {
    Send();
    FinishSending();
}

void OdbcStatement::WaitForSending() const {
    if (sender_.joinable()) sender_.join();
}

void OdbcStatement::FinishSending() {
    WaitForSending();
    if (!sendFailure_) return;
    // The rows kept after a refused one are not written.
    batch_.Clear();
    std::rethrow_exception(std::exchange(sendFailure_, nullptr));
}

std::optional<std::int64_t> OdbcStatement::RowsStored() const {
    WaitForSending();
    return rowsStored_;
}

std::size_t OdbcStatement::BatchesSent() const {
    WaitForSending();
    return batchesSent_;
}

void OdbcStatement::SendBatch() {
    if (sending_.Empty()) return;
    struct Forget {
        OdbcBatch& batch;
        ~Forget() { batch.Clear(); }
    } forget{sending_};
    const auto watch = [&] {
        try {
            return session_->Watch(WaitKind::kWrite,
                                   "writing the batch of records " +
                                       std::to_string(sending_.Tag(0)) + " to " +
                                       std::to_string(sending_.Tag(sending_.Rows() - 1)));
        } catch (const Error& error) {
            throw RowError(sending_.Tag(0), error);  // given up before: the batch is not sent
        }
    }();
    if (SendAsColumnArrays()) return;
    if (multiRow_) {
        SendAsMultiRowInserts();
        return;
    }
    if (useArrays_ && SendAsArray()) {
        ++batchesSent_;
        return;
    }
    SendOneByOne();
}

bool OdbcStatement::SendAsArray() {
    return SendInTransaction(&OdbcStatement::ExecuteArray);
}

bool OdbcStatement::SendInTransaction(bool (OdbcStatement::*send)()) {
    OdbcSession& session = statement_.Session();
    const SQLHDBC connection = session.Connection();
    if (!SQL_SUCCEEDED(SQLSetConnectAttrW(connection, SQL_ATTR_AUTOCOMMIT,
                                          AsPointer(SQL_AUTOCOMMIT_OFF), 0))) {
        useArrays_ = false;
        return false;
    }
    bool written = (this->*send)();
    if (written && !SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT)))
        written = false;  // nothing is written; the rows going one by one show which one fails
    if (written) {
        if (rowsStored_ && arrayRows_)
            *rowsStored_ += *arrayRows_;
        else
            rowsStored_.reset();
    }
    if (!written && !SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, connection, SQL_ROLLBACK))) {
        // Autocommit stays off: turning it on would commit whatever of the batch the database
        // holds, rows after a refused one included.
        throw RowError(sending_.Tag(0),
                       session.Failure("the ODBC driver could not roll back a batch of rows",
                                       SQL_HANDLE_DBC, connection));
    }
    if (!SQL_SUCCEEDED(
            SQLSetConnectAttrW(connection, SQL_ATTR_AUTOCOMMIT, AsPointer(SQL_AUTOCOMMIT_ON), 0))) {
        Error error =
            session.Failure("the ODBC driver could not return to autocommit after a batch",
                            SQL_HANDLE_DBC, connection);
        if (written) throw error;
        throw RowError(sending_.Tag(0), error);
    }
    return written;
}

bool OdbcStatement::ExecuteArray() {
    const SQLHSTMT statement = statement_.Get();
    const std::size_t rows = sending_.Rows();
    struct Reset {
        OdbcStatement& owner;
        ~Reset() { owner.ResetArrayAttributes(); }
    } reset{*this};

    // A driver that cannot take arrays refuses the size or puts another in its place.
    SQLULEN size = 0;
    if (!SQL_SUCCEEDED(SQLSetStmtAttrW(statement, SQL_ATTR_PARAMSET_SIZE, AsPointer(rows), 0)) ||
        !SQL_SUCCEEDED(SQLGetStmtAttrW(statement, SQL_ATTR_PARAMSET_SIZE, &size, 0, nullptr)) ||
        size != rows) {
        useArrays_ = false;
        return false;
    }
    statuses_.assign(rows, SQL_PARAM_UNUSED);
    processed_ = 0;
    if (!SQL_SUCCEEDED(SQLSetStmtAttrW(statement, SQL_ATTR_PARAM_BIND_TYPE,
                                       AsPointer(SQL_PARAM_BIND_BY_COLUMN), 0)) ||
        !SQL_SUCCEEDED(
            SQLSetStmtAttrW(statement, SQL_ATTR_PARAM_STATUS_PTR, statuses_.data(), 0)) ||
        !SQL_SUCCEEDED(SQLSetStmtAttrW(statement, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed_, 0))) {
        useArrays_ = false;
        return false;
    }

    sending_.LayOut(arrays_);
    for (std::size_t i = 0; i < arrays_.size(); ++i) {
        OdbcBatch::BoundArray& array = arrays_[i];
        if (!SQL_SUCCEEDED(SQLBindParameter(
                statement, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, CTypeOf(array.form),
                array.binding.sqlType, array.binding.columnSize, array.binding.decimalDigits,
                array.values.data(), static_cast<SQLLEN>(array.slot), array.lengths.data())))
            return false;
    }

    const SQLRETURN result = SQLExecute(statement);
    // A value the database changed instead of refusing it refuses its row: the batch goes
    // again one by one, where that row is found and named. So does a batch with a row whose
    // information no record explains. Read before any other call on the handle clears them.
    const bool rowWithInfo = std::any_of(statuses_.begin(), statuses_.end(), [](SQLUSMALLINT s) {
        return s == SQL_PARAM_SUCCESS_WITH_INFO;
    });
    const bool altered = (result == SQL_SUCCESS_WITH_INFO || rowWithInfo) &&
                         (AlteredValueInDiagnostics(SQL_HANDLE_STMT, statement) ||
                          (rowWithInfo && !HasDiagnostics(SQL_HANDLE_STMT, statement)));
    arrayRows_ = 0;
    if (SQL_SUCCEEDED(result))
        AddRowCount(arrayRows_, statement);
    else
        statement_.NoteFailedBatch();
    // A driver that took the array but counts none of its rows sends the first row only, or
    // tells nothing of the others: this batch goes again one by one, and so do all later rows.
    if (SQL_SUCCEEDED(result) && processed_ == 0) useArrays_ = false;
    // Success without information means that every row went in. A driver may go on past a
    // refused row and answer success with information: then every row's own status counts,
    // and a driver that gives none leaves the batch to go one by one.
    const bool statusesGiven = std::any_of(statuses_.begin(), statuses_.end(),
                                           [](SQLUSMALLINT s) { return s != SQL_PARAM_UNUSED; });
    bool written = useArrays_ && !altered &&
                   (result == SQL_SUCCESS || result == SQL_NO_DATA ||
                    (result == SQL_SUCCESS_WITH_INFO && statusesGiven)) &&
                   processed_ == rows &&
                   (!statusesGiven || std::all_of(statuses_.begin(), statuses_.end(), Written));
    // A refusal may also come with a result after the first.
    if (written) written = CountLaterResults(statement, arrayRows_);
    SQLFreeStmt(statement, SQL_CLOSE);
    if (written && session_->ListsWarningsApart()) {
        try {
            written = !AlteredValueInServerWarnings(session_);
        } catch (const Error&) {
            written = false;  // the rows going one by one tell what the list could not
        }
    }
    return written;
}

void OdbcStatement::ResetArrayAttributes() noexcept {
    const SQLHSTMT statement = statement_.Get();
    SQLSetStmtAttrW(statement, SQL_ATTR_PARAMSET_SIZE, AsPointer(1), 0);
    SQLSetStmtAttrW(statement, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttrW(statement, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
}

bool OdbcStatement::SendAsColumnArrays() {
    // A server without transactions is none this road knows.
    if (!unnest_ || !useArrays_) return false;
    if (!columnArrays_) {
        columnArrays_ = PostgresArrayInsert::Prepare(session_, *unnest_, sending_.Layout());
        if (!columnArrays_) {
            unnest_.reset();
            return false;
        }
        columnArraysOpen_ = true;
    }
    // The batch is one statement, and in autocommit its own transaction: written whole or not
    // at all, without the round trips of beginning and committing one around it. A refused
    // batch has written nothing, and its rows go one by one, as a refused array's do.
    std::optional<std::int64_t> stored = 0;
    if (ExecuteColumnArrays(stored)) {
        if (rowsStored_ && stored)
            *rowsStored_ += *stored;
        else
            rowsStored_.reset();
        return true;
    }
    SendOneByOne();
    // Every row went in by itself, so it was the statement over arrays that the server or
    // driver would not take, not a row: the later batches go as INSERTs of many rows.
    columnArraysOpen_ = false;
    unnest_.reset();
    return true;
}

bool OdbcStatement::ExecuteColumnArrays(std::optional<std::int64_t>& stored) {
    if (!std::exchange(literalsLaidOut_, false))
        PostgresArrayInsert::LayOut(sending_, sendingLiterals_);
    if (!columnArrays_->Execute(sending_, sendingLiterals_, stored)) return false;
    ++batchesSent_;
    return true;
}

void OdbcStatement::SendAsMultiRowInserts() {
    // How each column is bound for this batch. A slot is a power of two of at least 8 bytes,
    // so that the values of the next batch mostly fit the slots already bound, and every slot
    // begins where a UTF-16 value may.
    batchBindings_.resize(sending_.Layout().size());
    for (std::size_t column = 0; column < batchBindings_.size(); ++column) {
        MultiRowBinding& binding = batchBindings_[column];
        binding.binding = sending_.Binding(column);
        binding.form = sending_.Form(column);
        binding.slot = std::bit_ceil(
            std::max<std::size_t>(8, sending_.LongestBytes(column) + UnitBytes(binding.form)));
    }
    // Where the database has transactions, a batch goes in one, so that its statements cost
    // one commit (one flush of the database's log) instead of one each; a refused statement
    // rolls the batch back and its rows go again one by one, as a refused array's do.
    if (useArrays_) {
        if (!SendInTransaction(&OdbcStatement::ExecuteMultiRowBatch)) SendOneByOne();
        return;
    }
    // Without transactions each statement stands alone, atomic by itself.
    for (std::size_t first = 0; first < sending_.Rows(); first += rowsPerInsert_) {
        const std::size_t count = std::min(rowsPerInsert_, sending_.Rows() - first);
        std::optional<std::int64_t> stored = 0;
        if (!ExecuteMultiRow(first, count, stored)) {
            // The refused INSERT wrote nothing; its rows go one by one, so that the ones
            // before the refused row are written and its own error is the one reported.
            SendOneByOne(first);
            return;
        }
        if (rowsStored_ && stored)
            *rowsStored_ += *stored;
        else
            rowsStored_.reset();
    }
}

bool OdbcStatement::ExecuteMultiRowBatch() {
    std::optional<std::int64_t> stored = 0;
    for (std::size_t first = 0; first < sending_.Rows(); first += rowsPerInsert_) {
        const std::size_t count = std::min(rowsPerInsert_, sending_.Rows() - first);
        if (!ExecuteMultiRow(first, count, stored)) return false;
    }
    arrayRows_ = stored;  // counted once the batch is committed
    return true;
}

bool OdbcStatement::BindMultiRow(MultiRowStatement& insert, std::size_t count) {
    if (insert.handle && insert.rows != count) insert = MultiRowStatement{};
    if (!insert.handle) {
        auto prepared = std::make_unique<OdbcStatementHandle>(session_);
        prepared->SetTable(statement_.Table());
        std::u16string text = Utf8ToUtf16(session_->SqlText(multiRow_->Text(count)), "statement");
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
    if (relayout) {
        insert.columns = batchBindings_;
        insert.rowBytes = 0;
        for (MultiRowBinding& column : insert.columns) {
            column.offset = insert.rowBytes;
            insert.rowBytes += column.slot;
        }
        insert.values.assign(count * insert.rowBytes, '\0');
        insert.lengths.assign(count * columns, 0);
    }
    const SQLHSTMT statement = insert.handle->Get();
    for (std::size_t c = 0; c < columns; ++c) {
        MultiRowBinding& bound = insert.columns[c];
        const MultiRowBinding& wanted = batchBindings_[c];
        if (!relayout && bound.binding == wanted.binding && bound.form == wanted.form) continue;
        bound.binding = wanted.binding;
        bound.form = wanted.form;
        for (std::size_t row = 0; row < count; ++row) {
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

bool OdbcStatement::ExecuteMultiRow(std::size_t first, std::size_t count,
                                    std::optional<std::int64_t>& stored) {
    MultiRowStatement& insert = count == rowsPerInsert_ ? fullInsert_ : restInsert_;
    if (!BindMultiRow(insert, count)) return false;
    const std::size_t columns = insert.columns.size();
    for (std::size_t row = 0; row < count; ++row) {
        char* const at = insert.values.data() + row * insert.rowBytes;
        for (std::size_t c = 0; c < columns; ++c) {
            const MultiRowBinding& column = insert.columns[c];
            const std::string_view value = sending_.Value(c, first + row);
            char* const slot = at + column.offset;
            std::memcpy(slot, value.data(), value.size());
            // The terminator some drivers look for.
            std::memset(slot + value.size(), 0, UnitBytes(column.form));
            insert.lengths[row * columns + c] =
                IsNullValue(value) ? SQL_NULL_DATA : static_cast<SQLLEN>(value.size());
        }
    }
    const bool written = ExecuteCountingRows(*insert.handle, stored);
    if (written) ++batchesSent_;
    return written;
}

void OdbcStatement::SendOneByOne(std::size_t first) {
    // A batch that a lock held past the limit stopped, or a server that stopped answering,
    // would only stop each row again.
    if (auto stop = session_->TakeStop()) throw RowError(sending_.Tag(first), *stop);
    const std::span<const Parameter> layout = sending_.Layout();
    for (std::size_t row = first; row < sending_.Rows(); ++row) {
        for (std::size_t column = 0; column < layout.size(); ++column) {
            const std::string_view value = sending_.Value(column, row);
            values_[column].assign(value);
            nulls_[column] = IsNullValue(value);
        }
        try {
            session_->Answered();
            BindAndRun(layout);
        } catch (const Error& error) {
            throw RowError(sending_.Tag(row), error);
        }
    }
}

}  // namespace levelizer::database
