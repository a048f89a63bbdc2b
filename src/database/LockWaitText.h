#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace levelizer::database {

// What a wait for a lock is about, in the words of the messages that tell it.
struct LockWait {
    // What is locked: "the SQLite database file 'h.db'", "the table 'Dst'".
    std::string object;
    // Who holds the lock, where that can be known ("process 4242 (sqlite3)"); empty otherwise.
    std::string holder;
    // "process" for a file another program has open, "session" for a server's connection.
    std::string holderKind = "session";
    // How long the run waits for it, and who set that limit ("LEVELIZER_LOCK_TIMEOUT", "the
    // connection's own lock_timeout").
    std::chrono::seconds limit{0};
    std::string limitSource;
};

// The progress note while the run waits: "waiting for a lock on the table 'Dst', held by
// another session: 3 s of at most 20 s".
std::string LockWaitNote(const LockWait& wait, std::chrono::seconds waited);

// The failure once the limit has passed: what is locked, by whom where that is known, how long
// the run waited and what to do, then `detail` (the database's own words).
std::string LockWaitFailure(const LockWait& wait, std::string_view detail);

}  // namespace levelizer::database
