#pragma once

#include <sqlite3.h>

#include <chrono>
#include <string>
#include <string_view>

#include "database/LockWaitText.h"
#include "database/WaitLimits.h"

namespace levelizer::database::sqlite {

// How a connection waits while another process holds a lock on its database file: in short
// sleeps, as SQLite's own busy timeout does, for at most the lock limit, and telling the wait's
// observer what it waits for (the file, and the process that holds the lock where the system
// tells) about once a second. The wait ends with SQLITE_BUSY when the limit has passed, which
// the failure texts then explain with the same words (Wait).
class SqliteBusyWait {
public:
    SqliteBusyWait(std::string file, WaitSettings waits) : file_(std::move(file)), waits_(waits) {}
    SqliteBusyWait(const SqliteBusyWait&) = delete;
    SqliteBusyWait& operator=(const SqliteBusyWait&) = delete;

    // Makes this the busy handler of `db`, which must not outlive this object.
    void Install(sqlite3* db);
    // After each call that may have waited: a wait that was told is over.
    void Ended();

    // The lock as the messages name it, with whoever holds it now where that can be known.
    LockWait Wait() const;
    const std::string& File() const { return file_; }
    std::chrono::seconds Limit() const { return waits_.limits.lock; }

private:
    static int Handler(void* self, int count);
    int Step(int count);

    std::string file_;
    WaitSettings waits_;
    // The wait under way (only the thread using the connection touches these).
    std::chrono::steady_clock::time_point began_;
    std::chrono::steady_clock::time_point told_;
    bool telling_ = false;
    LockWait wait_;
};

}  // namespace levelizer::database::sqlite
