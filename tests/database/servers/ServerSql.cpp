/*
 * Talks to the test server through ODBC and turns failed logins and statements into exceptions
 * carrying the driver's messages. A ServerSql holds one environment and one connection for its
 * whole life; Exec and Rows borrow that connection through short-lived Statement objects, so their
 * statements run one after another in the same session. Text is UTF-8 on the caller's side and
 * UTF-16 towards the driver. WaitForLogin builds and drops connections until one succeeds.
 */
#include "database/servers/ServerSql.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "database/odbc/OdbcText.h"

namespace levelizer::testing {

namespace {

// Must run before the handle is freed, since the records belong to it. Records are numbered from
// 1, and each message gets a leading space, so callers end their own text without one.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::string text;
    SQLWCHAR state[6];
    SQLWCHAR message[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT i = 1;
         SQLGetDiagRecW(type, handle, i, state, &native, message, 1024, &length) == SQL_SUCCESS;
         ++i)
        text += " " + database::Utf16ToUtf8(std::u16string_view(
                          reinterpret_cast<const char16_t*>(message),
                          static_cast<std::size_t>(std::min<SQLSMALLINT>(length, 1023))));
    return text;
}

struct Statement {
    explicit Statement(SQLHDBC dbc) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &handle)))
            throw std::runtime_error("no statement handle");
    }
    ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, handle); }
    void Run(const std::string& sql) {
        std::u16string text = database::Utf8ToUtf16(sql, "statement");
        const SQLRETURN result = SQLExecDirectW(handle, reinterpret_cast<SQLWCHAR*>(text.data()),
                                                static_cast<SQLINTEGER>(text.size()));
        // ODBC 3 answers SQL_NO_DATA when a DELETE or UPDATE matches no rows, such as clearing an
        // already empty table, so that is not a failure.
        if (!SQL_SUCCEEDED(result) && result != SQL_NO_DATA)
            throw std::runtime_error("test SQL failed:" + Diagnostics(SQL_HANDLE_STMT, handle) +
                                     " in " + sql.substr(0, 300));
    }
    SQLHSTMT handle = SQL_NULL_HSTMT;
};

}  // namespace

void WaitForLogin(const std::string& connection) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        try {
            ServerSql probe(connection);
            return;
        } catch (const std::exception&) {
            // The deadline is checked after a failed attempt, so at least one login is tried and
            // the exception passed on is the latest.
            if (std::chrono::steady_clock::now() > deadline) throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

ServerSql::ServerSql(const std::string& connection) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    std::u16string text = database::Utf8ToUtf16(connection, "connection string");
    const SQLRETURN result = SQLDriverConnectW(
        dbc_, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()),
        static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(result)) {
        // The destructor does not run when the constructor throws, so both handles are freed here,
        // the connection before its environment and after its messages are read.
        const std::string why = Diagnostics(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
        throw std::runtime_error("the tests' own connection failed:" + why);
    }
}

ServerSql::~ServerSql() {
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

void ServerSql::Exec(const std::vector<std::string>& statements) {
    for (const auto& sql : statements) {
        Statement statement(dbc_);
        statement.Run(sql);
    }
}

std::vector<ServerSql::Row> ServerSql::Rows(const std::string& query) {
    Statement statement(dbc_);
    statement.Run(query);
    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement.handle, &columns);
    std::vector<Row> rows;
    while (SQL_SUCCEEDED(SQLFetch(statement.handle))) {
        Row row;
        for (SQLUSMALLINT c = 1; c <= columns; ++c) {
            std::u16string value;
            char16_t chunk[2048];
            SQLLEN indicator = 0;
            bool null = false;
            for (;;) {
                const SQLRETURN result =
                    SQLGetData(statement.handle, c, SQL_C_WCHAR, chunk, sizeof chunk, &indicator);
                if (result == SQL_NO_DATA) break;
                if (!SQL_SUCCEEDED(result))
                    throw std::runtime_error("reading a value failed:" +
                                             Diagnostics(SQL_HANDLE_STMT, statement.handle));
                if (indicator == SQL_NULL_DATA) {
                    null = true;
                    break;
                }
                const bool more = result == SQL_SUCCESS_WITH_INFO;
                // A cut-off piece fills the buffer with 2047 units and a terminator, and indicator
                // does not tell how much was copied. A value of 5000 units comes as 2047, 2047 and
                // 906, the last with an indicator of 1812 bytes.
                const std::size_t units =
                    more ? 2047 : static_cast<std::size_t>(indicator) / sizeof(char16_t);
                value.append(chunk, units);
                if (!more) break;
            }
            // Converting after the pieces are joined keeps a surrogate pair that fell across two
            // of them whole.
            row.push_back(null ? std::nullopt
                               : std::optional<std::string>(database::Utf16ToUtf8(value)));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace levelizer::testing
