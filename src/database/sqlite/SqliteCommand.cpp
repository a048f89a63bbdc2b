#include "database/sqlite/SqliteCommand.h"

#include <climits>

#include "database/BracketNames.h"
#include "database/NullValue.h"
#include "database/StatementTable.h"
#include "database/sqlite/TypedValue.h"
#include "platform/Error.h"
#include "platform/TextConversions.h"

namespace levelizer::database::sqlite {

SqliteCommand::SqliteCommand(std::shared_ptr<SqliteSession> session, const std::string& statement)
    : session_(std::move(session)),
      statement_(*session_, TranslateBracketNames(statement),
                 // A statement of many levels runs to many kilobytes: SQLite's own message
                 // names what it refused, the opening of the statement as SQLite got it (its
                 // names in SQLite's quotes) says where.
                 "the SQLite database refused the statement " +
                     QuotedForMessage(TranslateBracketNames(statement))),
      writes_(!sqlite3_stmt_readonly(statement_.get())),
      markerCount_(sqlite3_bind_parameter_count(statement_.get())),
      table_(StatementTable(statement).plain) {}

template <typename ValueOf>
void SqliteCommand::Run(std::span<const Parameter> parameters, ValueOf valueOf) {
    sqlite3* db = session_->Db();
    sqlite3_stmt* stmt = statement_.get();
    if (parameters.size() != static_cast<std::size_t>(markerCount_))
        throw Error(Error::kDatabase, "the statement has " + std::to_string(markerCount_) +
                                          " parameter markers, but the command has " +
                                          std::to_string(parameters.size()) + " parameters");
    for (int i = 0; i < markerCount_; ++i) {
        const Parameter& parameter = parameters[static_cast<std::size_t>(i)];
        const std::string_view text = valueOf(static_cast<std::size_t>(i));
        if (text.size() > static_cast<std::size_t>(INT_MAX))
            throw Error(Error::kDatabase,
                        "the value of the parameter " + parameter.Name + " is too long");
        int rc;
        if (IsNullValue(text)) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else {
            const TypedValue value = ValueForType(parameter.Type, text);
            if (const auto* number = std::get_if<std::int64_t>(&value))
                rc = sqlite3_bind_int64(stmt, i + 1, *number);
            else if (const auto* real = std::get_if<double>(&value))
                rc = sqlite3_bind_double(stmt, i + 1, *real);
            else
                rc = sqlite3_bind_text(stmt, i + 1, text.data(), static_cast<int>(text.size()),
                                       SQLITE_STATIC);
        }
        if (rc != SQLITE_OK)
            ThrowSqliteError("cannot bind the parameter " + parameter.Name, sqlite3_errmsg(db));
    }

    if (writes_) session_->BeforeWrite();
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Any result rows are discarded.
    }
    session_->AfterCall();
    if (rc != SQLITE_DONE) {
        const std::string message = sqlite3_errmsg(db);
        const std::string reason = session_->Reason(message);
        sqlite3_reset(stmt);
        // A lock or a read-only file is no fault of the row: the text says what kept the table
        // from being written.
        const std::string what = reason == message ? "the SQLite database refused the row"
                                 : table_.empty()
                                     ? "the rows could not be written"
                                     : "the table " + Quoted(table_) + " could not be written";
        if (writes_) throw Error(Error::kDatabase, session_->AfterFailedWrite(what, reason));
        ThrowSqliteError("the statement failed", reason);
    }
    // What the statement itself stored: a row that a trigger's RAISE(IGNORE), an ON CONFLICT
    // IGNORE or an INSTEAD OF trigger left out counts nothing.
    if (writes_) rowsStored_ += sqlite3_changes(db);
    sqlite3_reset(stmt);
    if (writes_) session_->AfterWrite();
}

void SqliteCommand::Execute(std::span<const Parameter> parameters) {
    Run(parameters, [&](std::size_t i) { return ValueView(parameters[i]); });
}

void SqliteCommand::ExecuteDeferred(std::span<const Parameter> parameters,
                                    std::span<const std::string_view> values, std::int64_t row) {
    static_cast<void>(row);
    // A view without data binds as an empty text: a null pointer would bind NULL. NullValue()
    // binds NULL.
    Run(parameters,
        [&](std::size_t i) { return values[i].data() ? values[i] : std::string_view(""); });
}

}  // namespace levelizer::database::sqlite
