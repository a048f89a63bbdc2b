#pragma once

// A plain ODBC client of the tests' own for making tables on a test server and reading back
// what a run wrote: straight ODBC calls, independent of the program's database layer.

#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>
#include <vector>

namespace levelizer::testing {

// Waits until a login with this connection string succeeds (a server that accepts TCP
// connections may still be recovering); throws with the last refusal when the time is up.
void WaitForLogin(const std::string& connection);

class ServerSql {
public:
    using Row = std::vector<std::optional<std::string>>;

    // Connects with an ODBC connection string; throws with the driver's text when it cannot.
    explicit ServerSql(const std::string& connection);
    ~ServerSql();
    ServerSql(const ServerSql&) = delete;
    ServerSql& operator=(const ServerSql&) = delete;

    // Runs each statement; throws with the driver's text and the statement when one fails.
    void Exec(const std::vector<std::string>& statements);
    // Every row of a query, each value as UTF-8 text or nullopt for NULL.
    std::vector<Row> Rows(const std::string& query);

private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
};

}  // namespace levelizer::testing
