#include "database/sqlite/StatementHandle.h"

#include <climits>

#include "database/SqlLexer.h"
#include "database/sqlite/SqliteSession.h"

namespace levelizer::database::sqlite {

namespace {

// Only blanks, comments and semicolons: nothing that SQLite would leave unprepared.
bool OnlyEndOfStatement(std::string_view rest) {
    for (std::size_t pos = 0; pos < rest.size();) {
        const Token token = NextToken(rest, pos);
        const bool harmless = token.kind == TokenKind::Blank || token.kind == TokenKind::Comment ||
                              (token.kind == TokenKind::Symbol && rest[token.begin] == ';');
        if (!harmless) return false;
        pos = token.end;
    }
    return true;
}

}  // namespace

StatementHandle::StatementHandle(SqliteSession& session, std::string_view sql,
                                 const std::string& what) {
    sqlite3* db = session.Db();
    if (sql.size() > static_cast<std::size_t>(INT_MAX))
        ThrowSqliteError(what, "the statement text is too long");
    const char* tail = nullptr;
    // Preparing reads the schema, which waits while another process holds the file.
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, &tail);
    session.AfterCall();
    if (rc != SQLITE_OK) {
        const std::string reason = session.Reason(sqlite3_errmsg(db));
        sqlite3_finalize(stmt_);  // nothing was prepared, but keep the rule: every handle freed
        stmt_ = nullptr;
        ThrowSqliteError(what, reason);
    }
    if (!stmt_) ThrowSqliteError(what, "the statement is empty");
    const std::size_t used = static_cast<std::size_t>(tail - sql.data());
    if (!OnlyEndOfStatement(sql.substr(used))) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        ThrowSqliteError(what, "the text holds more than one statement");
    }
}

}  // namespace levelizer::database::sqlite
