#pragma once

// A private database server that one test program starts on 127.0.0.1 and stops at its end,
// with what the tests need to know of its dialect and its logins.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace levelizer::testing {

class TestServer {
public:
    virtual ~TestServer() = default;

    // "PostgreSQL" or "MariaDB".
    virtual std::string Name() const = 0;
    // Whether the server's programs are installed; Start can only work when they are.
    virtual bool Installed() const = 0;
    // What to install when they are not.
    virtual std::string Packages() const = 0;

    // Makes the data folder, starts the server and creates the run's database; throws with
    // the server's log when it cannot.
    virtual void Start() = 0;
    // Stops the server and waits for it; the data folder stays, so Start can follow again.
    virtual void Stop() = 0;
    // Ends the server at once, as a crash would.
    virtual void Crash() = 0;

    // The ODBC connection string of a user-and-password login over TCP (without a database).
    virtual std::string PasswordLogin() const = 0;
    // The same with a wrong password.
    virtual std::string WrongPasswordLogin() const = 0;
    // The ODBC connection string of a login over the server's local socket as the account that
    // runs the tests, without user or password (without a database).
    virtual std::string SocketLogin() const = 0;
    // The driver as the tests' odbcinst.ini names it.
    virtual std::string Driver() const = 0;
    // The DSN entry for a private odbc.ini: keyword=value lines of a password login with the
    // run's database.
    virtual std::string DsnEntry() const = 0;
    // The database the tests use (made by Start).
    virtual std::string Database() const = 0;

    // The schema (PostgreSQL) or database (MariaDB) that holds the tests' tables.
    virtual std::string Schema() const = 0;
    // A name in the server's quoting.
    virtual std::string Quote(std::string_view name) const = 0;
    // A column definition that numbers the rows in the order they are inserted.
    virtual std::string SequenceColumn() const = 0;
};

// The server of this test program (PostgreSQL or MariaDB, as it was built); started by main.
TestServer& CurrentServer();

std::unique_ptr<TestServer> MakePostgresServer();
std::unique_ptr<TestServer> MakeMariadbServer();

// The folder with the tests' private ODBC set-up (odbcinst.ini, odbc.ini).
const std::filesystem::path& ServerTestFolder();

}  // namespace levelizer::testing
