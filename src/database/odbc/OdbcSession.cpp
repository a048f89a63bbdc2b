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

// Whether a MariaDB or MySQL connection takes and gives UTF-8 as it is: the server reads the
// statements and values of this connection as utf8mb4 and sends results as utf8mb4. That is
// what the Unicode driver sets up by default, but a DSN or the connection string may name
// another character set, or a statement run at connection may. Anything else, or no answer,
// keeps UTF-16, which the driver converts to whatever the connection speaks.
bool SpeaksUtf8(SQLHDBC connection) {
    try {
        OdbcHandle statement(SQL_HANDLE_STMT, connection);
        std::u16string query =
            u"SELECT @@character_set_client, @@character_set_connection, "
            u"@@character_set_results";
        if (!SQL_SUCCEEDED(SQLExecDirectW(statement.Get(),
                                          reinterpret_cast<SQLWCHAR*>(query.data()),
                                          static_cast<SQLINTEGER>(query.size()))) ||
            !SQL_SUCCEEDED(SQLFetch(statement.Get())))
            return false;
        bool utf8 = true;
        for (SQLUSMALLINT column = 1; column <= 3; ++column) {
            char16_t value[32] = {};
            SQLLEN length = 0;
            utf8 = utf8 &&
                   SQL_SUCCEEDED(SQLGetData(statement.Get(), column, SQL_C_WCHAR, value,
                                            sizeof value, &length)) &&
                   length != SQL_NULL_DATA && std::u16string_view(value) == u"utf8mb4";
        }
        SQLFreeStmt(statement.Get(), SQL_CLOSE);
        return utf8;
    } catch (const Error&) {
        return false;
    }
}

}  // namespace

void OdbcSession::LearnDialect() {
    const std::string dbms = InfoText(Connection(), SQL_DBMS_NAME);
    sqlServer_ = dbms == "Microsoft SQL Server";
    postgres_ = dbms == "PostgreSQL";
    warningsApart_ = dbms == "MariaDB" || dbms == "MySQL";
    if (warningsApart_ && SpeaksUtf8(Connection())) textForm_ = TextForm::kUtf8;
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
