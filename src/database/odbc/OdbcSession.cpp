#include "database/odbc/OdbcSession.h"

#include <sqlext.h>

#include <algorithm>
#include <iterator>

#include "database/BracketNames.h"
#include "database/odbc/OdbcText.h"
#include "platform/Error.h"

namespace levelizer::database {

namespace {

// A text answer of SQLGetInfo, or empty when the driver gives none.
std::string InfoText(SQLHDBC connection, SQLUSMALLINT item) {
    char16_t buffer[128] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(connection, item, buffer, sizeof buffer, &length))) return {};
    const auto units = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)) / sizeof(char16_t),
        std::size(buffer) - 1);
    return Utf16ToUtf8(std::u16string_view(buffer, units));
}

}  // namespace

void OdbcSession::LearnDialect() {
    const std::string dbms = InfoText(Connection(), SQL_DBMS_NAME);
    sqlServer_ = dbms == "Microsoft SQL Server";
    postgres_ = dbms == "PostgreSQL";
    const std::string quote = InfoText(Connection(), SQL_IDENTIFIER_QUOTE_CHAR);
    // SQL Server reads square brackets in every setting, double quotes only with
    // QUOTED_IDENTIFIER on. A driver whose quote is a blank (no quoting) or more than one
    // character gets the brackets as they are, and its database refuses them if it must.
    quote_ = (sqlServer_ || quote.size() != 1 || quote[0] == ' ') ? 0 : quote[0];
}

std::string OdbcSession::SqlText(const std::string& statement) const {
    if (quote_ == 0) return statement;
    return TranslateBracketNames(statement, quote_);
}

void OdbcSession::RequireConnected(const char* what) const {
    if (!connected_)
        throw Error(Error::kDatabase, std::string("the ODBC connection is closed: cannot ") + what);
}

OdbcStatementHandle::OdbcStatementHandle(std::shared_ptr<OdbcSession> session)
    : session_(std::move(session)) {
    session_->RequireConnected("open a statement");
    handle_ = OdbcHandle(SQL_HANDLE_STMT, session_->Connection());
    session_->Register(&handle_);
}

OdbcStatementHandle::~OdbcStatementHandle() {
    session_->Unregister(&handle_);
}

}  // namespace levelizer::database
