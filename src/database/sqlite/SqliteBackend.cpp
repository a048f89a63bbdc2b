#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <memory>

#include "database/Connection.h"
#include "database/sqlite/SqliteCommand.h"
#include "database/sqlite/SqliteReader.h"
#include "database/sqlite/SqliteSession.h"
#include "platform/AsciiCase.h"
#include "platform/DevicePath.h"
#include "platform/Error.h"

namespace levelizer::database {

namespace {

using sqlite::SqliteSession;

class SqliteConnection : public BackendConnection {
public:
    explicit SqliteConnection(std::shared_ptr<SqliteSession> session)
        : session_(std::move(session)) {}
    // Dropping the connection keeps what was written, also while a command made on it lives on.
    ~SqliteConnection() override {
        try {
            session_->Close();
        } catch (...) {
            // Nothing to report from a destructor; the file is closed either way.
        }
    }

    std::unique_ptr<BackendReader> OpenReader(const std::string& sql) override {
        return std::make_unique<sqlite::SqliteReader>(session_, sql);
    }
    std::unique_ptr<BackendStatement> Prepare(const std::string& sql,
                                              std::span<const Parameter>) override {
        return std::make_unique<sqlite::SqliteCommand>(session_, sql);
    }
    void Close() override { session_->Close(); }

private:
    std::shared_ptr<SqliteSession> session_;
};

// SQLite has no accounts: the trusted login is the account's own access to the file. A user
// name and password cannot be checked, and accepting them unchecked would pretend a login
// that never happened, so such a login is refused. (The text names neither value.)
void CheckLogin(const ConnectionSettings& settings) {
    if (!settings.trusted)
        throw Error(Error::kDatabase,
                    "an SQLite database file cannot check a user name and password; only the "
                    "trusted login (the account's own access to the file) is possible");
}

// The database file exactly as named. This SQLite reads "file:..." as a URI, whose options
// could create a file or open a memory database, and ":memory:" as a memory database;
// "./" in front makes either an ordinary relative file name again.
std::string LiteralFileName(const std::string& name) {
    if (name.rfind("file:", 0) == 0 || name == ":memory:") return "./" + name;
    return name;
}

}  // namespace

std::unique_ptr<BackendConnection> OpenSqliteBackend(const ConnectionSettings& settings,
                                                     const WaitSettings& waits) {
    CheckLogin(settings);
    const std::string& file = settings.database;
    if (file.empty())
        throw Error(Error::kDatabase,
                    "no SQLite database file is named (the database name is empty)");
    if (file.find('\0') != std::string::npos)
        throw Error(Error::kDatabase, "the SQLite database file name holds a null character");
    const std::string what = "cannot open the SQLite database file '" + file + "'";
#ifdef _WIN32
    // A pipe or a device is no database file; a long name (\\?\C:\...) is.
    if (NamesWindowsDevice(file))
        sqlite::ThrowSqliteError(what, "the name is a device's, not a file's");
#endif

    // Read and write, never create: a misspelt name must fail, not leave an empty file.
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(LiteralFileName(file).c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Closes even a failed handle. A concurrent reader or a short writer holding the file delays
    // the run instead of failing it, for at most the lock limit.
    auto session = std::make_shared<SqliteSession>(raw, file, waits);
    if (rc != SQLITE_OK)
        sqlite::ThrowSqliteError(what, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));

    // Names reach SQLite double-quoted. By default SQLite reads a double-quoted name that
    // matches no column as a string literal, so a column missing from the table would be read
    // as its own name on every row and the run would succeed with values no table holds.
    // Statements must fail instead. Only the statements this program sends are affected: the
    // table definitions already in the file are read as before.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);

    // Opening reads nothing yet; reading the header now turns a file that is no database into
    // a failed connection rather than a failed first statement.
    session->Exec("PRAGMA schema_version", what);
    return std::make_unique<SqliteConnection>(std::move(session));
}

}  // namespace levelizer::database
