#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace levelizer::database::sqlite {

// One open database file and its write batch, shared by the connection and by every reader
// and statement made on it, so that none of them can outlive the handle they use.
//
// Writes run in batched transactions: one row per transaction costs a journal sync each
// (a million rows would take a quarter of an hour), one transaction for everything would risk
// all of it. A batch begins before the first write, is committed every kRowsPerBatch rows,
// before a failed write is reported and when the session closes; so every row written before
// a failure stays, as it would under autocommit.
class SqliteSession {
public:
    static constexpr int kRowsPerBatch = 5000;

    // Takes over a handle that sqlite3_open_v2 gave (also a failed one: it must be closed).
    explicit SqliteSession(sqlite3* db) : db_(db) {}
    ~SqliteSession();  // commits what is pending; never throws
    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;

    // The open handle; Error when the session has been closed.
    sqlite3* Db() const;
    bool IsOpen() const { return db_ != nullptr; }

    // Around each write: a batch is opened before it, counted and committed when full after it.
    void BeforeWrite();
    void AfterWrite();
    // A write failed with `message` while doing `what`: commits the rows before it and gives
    // the error text to throw (saying so if SQLite itself rolled the batch back).
    std::string AfterFailedWrite(const std::string& what, const std::string& message);

    // Commits the pending batch, then closes the file. Error when the commit fails (the file is
    // closed all the same). Statements still alive stay safe to finalize.
    void Close();

    // Runs a statement of its own (no rows expected); Error with SQLite's text on failure.
    void Exec(const char* sql, const std::string& what);

private:
    void CommitBatch();

    sqlite3* db_;
    bool batchOpen_ = false;
    int rowsInBatch_ = 0;
};

// An error of the database kind: what was being done and SQLite's own message.
[[noreturn]] void ThrowSqliteError(const std::string& what, std::string_view message);

}  // namespace levelizer::database::sqlite
