#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

#include "database/WaitLimits.h"
#include "database/sqlite/SqliteBusyWait.h"

namespace levelizer::database::sqlite {

// One open database file and its write batch, shared by the connection and by every reader
// and statement made on it, so that none of them can outlive the handle they use.
//
// Writes run in batched transactions: one row per transaction costs a journal sync each
// (a million rows would take a quarter of an hour), one transaction for everything would risk
// all of it. A batch begins before the first write and is committed when it is full, before a
// failed write is reported and when the session closes; so every row written before a failure
// stays, as it would under autocommit. The first batch holds kRowsPerBatch rows and each
// further one twice as many as the one before, up to kLargestBatch: a short run keeps its rows
// as soon as with small batches, and a run of a million rows syncs a few dozen times instead
// of two hundred (each commit syncs the journal and the file, which costs as much as writing
// thousands of rows). A process killed mid-way loses at most the rows of one batch, all of
// them written after the last commit; every full batch holds a multiple of kRowsPerBatch rows.
class SqliteSession {
public:
    static constexpr int kRowsPerBatch = 5000;
    static constexpr int kLargestBatch = 16 * kRowsPerBatch;

    // Takes over a handle that sqlite3_open_v2 gave for `file` (also a failed one: it must be
    // closed), and waits for another process's lock on the file as `waits` say.
    SqliteSession(sqlite3* db, std::string file, WaitSettings waits)
        : db_(db), busyWait_(std::make_unique<SqliteBusyWait>(std::move(file), waits)) {
        if (db_) busyWait_->Install(db_);
    }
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

    // After every call that may have waited for a lock: a wait that was told is over.
    void AfterCall() { busyWait_->Ended(); }
    // Why the call that just failed with SQLite's `message` failed, in words that say what to
    // do where SQLite's own do not: a lock another process held past the lock limit, a file or
    // folder this account may not write. SQLite's message as it is otherwise. Asks the
    // connection for the failure's code, so it must come before any other call.
    std::string Reason(std::string_view message) const;

private:
    void CommitBatch();

    sqlite3* db_;
    std::unique_ptr<SqliteBusyWait> busyWait_;  // where the connection's busy handler points
    bool batchOpen_ = false;
    int rowsInBatch_ = 0;
    int batchSize_ = kRowsPerBatch;  // the rows that fill the open batch
};

// An error of the database kind: what was being done and SQLite's own message.
[[noreturn]] void ThrowSqliteError(const std::string& what, std::string_view message);

}  // namespace levelizer::database::sqlite
