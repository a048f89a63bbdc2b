#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace levelizer::database::sqlite {

class SqliteSession;

// One prepared SQLite statement, finalized however the scope is left.
class StatementHandle {
public:
    // Prepares exactly one statement of SQLite text on the session's connection; Error with
    // SQLite's message (and `what`) when it is refused, empty, or followed by a further
    // statement.
    StatementHandle(SqliteSession& session, std::string_view sql, const std::string& what);
    ~StatementHandle() { sqlite3_finalize(stmt_); }
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;

    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace levelizer::database::sqlite
