#include "database/sqlite/SqliteBusyWait.h"

#include <algorithm>
#include <array>
#include <thread>

#include "platform/FileLockHolder.h"
#include "platform/TextConversions.h"

namespace levelizer::database::sqlite {

namespace {

using namespace std::chrono_literals;

// The sleeps between two tries, as SQLite's own busy timeout takes them: short at first, so
// that a lock held for a moment costs the run little, then a tenth of a second each.
constexpr std::array<std::chrono::milliseconds, 12> kSleeps = {1ms,  2ms,  5ms,  10ms, 15ms, 20ms,
                                                               25ms, 25ms, 25ms, 50ms, 50ms, 100ms};

// A lock held for a moment (a reader's) is not worth a word; a longer wait is told every second.
constexpr auto kTellAfter = 1s;
constexpr auto kTellEvery = 1s;

}  // namespace

void SqliteBusyWait::Install(sqlite3* db) {
    sqlite3_busy_handler(db, &SqliteBusyWait::Handler, this);
}

int SqliteBusyWait::Handler(void* self, int count) {
    return static_cast<SqliteBusyWait*>(self)->Step(count);
}

int SqliteBusyWait::Step(int count) {
    const auto now = std::chrono::steady_clock::now();
    if (count == 0) {
        began_ = now;
        wait_ = Wait();
    }
    const auto waited = now - began_;
    if (waited >= Limit()) return 0;  // SQLITE_BUSY for the caller
    if (waits_.observer && waited >= kTellAfter && (!telling_ || now - told_ >= kTellEvery)) {
        waits_.observer->Waiting(
            LockWaitNote(wait_, std::chrono::duration_cast<std::chrono::seconds>(waited)));
        telling_ = true;
        told_ = now;
    }
    const auto sleep =
        kSleeps[std::min<std::size_t>(static_cast<std::size_t>(count), kSleeps.size() - 1)];
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(sleep, Limit() - waited));
    return 1;
}

void SqliteBusyWait::Ended() {
    if (!telling_) return;
    telling_ = false;
    if (waits_.observer) waits_.observer->WaitOver();
}

LockWait SqliteBusyWait::Wait() const {
    LockWait wait;
    wait.object = "the SQLite database file " + Quoted(file_);
    wait.holderKind = "process";
    wait.limit = Limit();
    wait.limitSource = kLockLimitVariable;
    // In WAL mode the locks stand on the shared-memory file beside the database.
    const std::array<std::string, 2> files = {file_, file_ + "-shm"};
    if (const auto holder = OtherProcessLocking(files)) wait.holder = HolderText(*holder);
    return wait;
}

}  // namespace levelizer::database::sqlite
