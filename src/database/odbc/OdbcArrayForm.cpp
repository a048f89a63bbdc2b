#include "database/odbc/OdbcArrayForm.h"

#include <algorithm>

#include "database/odbc/OdbcAlteredValue.h"
#include "database/odbc/OdbcRowCount.h"
#include "database/odbc/OdbcText.h"
#include "platform/Error.h"

namespace levelizer::database {

namespace {

bool Written(SQLUSMALLINT status) {
    return status == SQL_PARAM_SUCCESS || status == SQL_PARAM_SUCCESS_WITH_INFO;
}

}  // namespace

OdbcArrayForm::OdbcArrayForm(const OdbcRowStatement& statement)
    : statement_(statement.Handle()), session_(statement.Session()) {}

BatchOutcome OdbcArrayForm::Send(OdbcPendingBatch& batch, std::optional<std::int64_t>& stored) {
    if (!open_) return BatchOutcome::NotSent();
    std::optional<std::int64_t> rows = 0;
    if (!Execute(batch.rows, rows)) return BatchOutcome::Refused(0);
    AddStoredRows(stored, rows);
    ++statementsSent_;
    return BatchOutcome::Written();
}

bool OdbcArrayForm::Execute(const OdbcBatch& batch, std::optional<std::int64_t>& stored) {
    const SQLHSTMT statement = statement_.Get();
    const std::size_t rows = batch.Rows();
    struct Reset {
        OdbcArrayForm& owner;
        ~Reset() { owner.ResetArrayAttributes(); }
    } reset{*this};

    // A driver that cannot take arrays refuses the size or puts another in its place.
    SQLULEN size = 0;
    if (!SQL_SUCCEEDED(SQLSetStmtAttrW(statement, SQL_ATTR_PARAMSET_SIZE, AsPointer(rows), 0)) ||
        !SQL_SUCCEEDED(SQLGetStmtAttrW(statement, SQL_ATTR_PARAMSET_SIZE, &size, 0, nullptr)) ||
        size != rows) {
        open_ = false;
        return false;
    }
    statuses_.assign(rows, SQL_PARAM_UNUSED);
    processed_ = 0;
    if (!SQL_SUCCEEDED(SQLSetStmtAttrW(statement, SQL_ATTR_PARAM_BIND_TYPE,
                                       AsPointer(SQL_PARAM_BIND_BY_COLUMN), 0)) ||
        !SQL_SUCCEEDED(
            SQLSetStmtAttrW(statement, SQL_ATTR_PARAM_STATUS_PTR, statuses_.data(), 0)) ||
        !SQL_SUCCEEDED(SQLSetStmtAttrW(statement, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed_, 0))) {
        open_ = false;
        return false;
    }

    batch.LayOut(arrays_);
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
    if (SQL_SUCCEEDED(result))
        AddRowCount(stored, statement);
    else
        statement_.NoteFailedBatch();
    // A driver that took the array but counts none of its rows sends the first row only, or
    // tells nothing of the others: this batch goes again one by one, and so do all later rows.
    if (SQL_SUCCEEDED(result) && processed_ == 0) open_ = false;
    // Success without information means that every row went in. A driver may go on past a
    // refused row and answer success with information: then every row's own status counts,
    // and a driver that gives none leaves the batch to go one by one.
    const bool statusesGiven = std::any_of(statuses_.begin(), statuses_.end(),
                                           [](SQLUSMALLINT s) { return s != SQL_PARAM_UNUSED; });
    bool written = open_ && !altered &&
                   (result == SQL_SUCCESS || result == SQL_NO_DATA ||
                    (result == SQL_SUCCESS_WITH_INFO && statusesGiven)) &&
                   processed_ == rows &&
                   (!statusesGiven || std::all_of(statuses_.begin(), statuses_.end(), Written));
    // A refusal may also come with a result after the first.
    if (written) written = CountLaterResults(statement, stored);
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

void OdbcArrayForm::ResetArrayAttributes() noexcept {
    const SQLHSTMT statement = statement_.Get();
    SQLSetStmtAttrW(statement, SQL_ATTR_PARAMSET_SIZE, AsPointer(1), 0);
    SQLSetStmtAttrW(statement, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttrW(statement, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
}

}  // namespace levelizer::database
