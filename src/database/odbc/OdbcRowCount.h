#pragma once

#include "database/odbc/OdbcApi.h"
#include "database/odbc/OdbcSession.h"

#include "database/odbc/OdbcAlteredValue.h"

#include <cstdint>
#include <optional>

namespace levelizer::database {

// Adds the row count of the statement's current result to `count`; a driver that does not know
// it makes the count unknown for good.
inline void AddRowCount(std::optional<std::int64_t>& count, SQLHSTMT statement) {
    SQLLEN rows = -1;
    if (!count) return;
    if (!SQL_SUCCEEDED(SQLRowCount(statement, &rows)) || rows < 0)
        count.reset();
    else
        *count += rows;
}

// Adds the rows one run stored to the rows of all runs so far; a run that does not know its
// count makes the total unknown for good.
inline void AddStoredRows(std::optional<std::int64_t>& total, std::optional<std::int64_t> run) {
    if (total && run)
        *total += *run;
    else
        total.reset();
}

// Walks the results after a statement's first, where a server may report a refusal, adding
// their rows to `stored`; false at the first refused one.
inline bool CountLaterResults(SQLHSTMT statement, std::optional<std::int64_t>& stored) {
    for (;;) {
        const SQLRETURN more = SQLMoreResults(statement);
        if (more == SQL_NO_DATA) return true;
        if (!SQL_SUCCEEDED(more)) return false;
        AddRowCount(stored, statement);
    }
}

// Runs a prepared statement whose parameters are bound and adds the rows of every result it
// gives to `stored`. False when the statement, or any result after its first, is refused, which
// is noted for the batch (OdbcSession::NoteFailedBatch), or when the database says it changed a
// value. The cursor is closed either way.
inline bool ExecuteCountingRows(const OdbcStatementHandle& handle,
                                std::optional<std::int64_t>& stored) {
    const SQLHSTMT statement = handle.Get();
    const SQLRETURN result = SQLExecute(statement);
    // A value the database changed instead of refusing it counts as a refusal.
    bool written =
        SQL_SUCCEEDED(result) &&
        !(result == SQL_SUCCESS_WITH_INFO && AlteredValueInDiagnostics(SQL_HANDLE_STMT, statement));
    if (written) {
        AddRowCount(stored, statement);
        written = CountLaterResults(statement, stored);
    } else if (!SQL_SUCCEEDED(result)) {
        handle.NoteFailedBatch();  // before the cursor's closing clears the diagnostics
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    return written;
}

}  // namespace levelizer::database
