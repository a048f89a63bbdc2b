// Another connection's lock on the database file: the wait is told while it lasts, ends at the
// lock limit, and the failure says whose lock on which file and what to do.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "database/Command.h"
#include "database/Connection.h"
#include "database/TempSqliteDb.h"
#include "platform/Error.h"

namespace levelizer {
namespace {

using database::Command;
using ::testing::HasSubstr;
using testing::TempSqliteDb;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class RecordingObserver : public database::WaitObserver {
public:
    void Waiting(std::string_view note) override {
        const std::lock_guard lock(mutex_);
        notes_.emplace_back(note);
    }
    void WaitOver() override {
        const std::lock_guard lock(mutex_);
        ++over_;
    }
    std::vector<std::string> Notes() {
        const std::lock_guard lock(mutex_);
        return notes_;
    }
    int Over() {
        const std::lock_guard lock(mutex_);
        return over_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> notes_;
    int over_ = 0;
};

// A connection of the test's own that holds a write lock until it is let go.
class WriteLock {
public:
    explicit WriteLock(const std::string& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot take the lock");
    }
    ~WriteLock() { LetGo(); }
    void LetGo() {
        if (!db_) return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

class SqliteWait : public ::testing::Test {
protected:
    SqliteWait() : db_({"CREATE TABLE Dst (Code VARCHAR(30))"}) {}

    // Inserts one row on a connection whose lock limit is `limit` and whose waits `observer`
    // is told of; the error's text, or "".
    std::string InsertWaiting(std::chrono::seconds limit, RecordingObserver& observer) {
        database::Connection cn;
        database::WaitSettings waits;
        waits.limits.lock = limit;
        waits.observer = &observer;
        cn.Open({.server = "sqlite", .database = db_.Path()}, waits);
        Command insert;
        insert.SetActiveConnection(cn);
        insert.CommandText = "INSERT INTO [Dst] ([Code]) VALUES (?)";
        insert.Parameters().Append(Command::CreateParameter("Code", database::adVarChar, 30));
        insert.Parameters().Item("Code").Value = "A";
        try {
            insert.Execute();
            cn.Close();
        } catch (const Error& error) {
            return error.Text();
        }
        return "";
    }

    TempSqliteDb db_;
};

TEST_F(SqliteWait, ALockHeldPastTheLimitIsToldAndEndsTheWriteWithWhatToDo) {
    WriteLock lock(db_.Path());
    RecordingObserver observer;
    const auto start = Clock::now();
    const std::string failure = InsertWaiting(2s, observer);
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, 1900ms);
    EXPECT_LT(waited, 4s);

    EXPECT_THAT(failure, HasSubstr("the table 'Dst' could not be written"));
    EXPECT_THAT(failure,
                HasSubstr("holds a lock on the SQLite database file '" + db_.Path() + "'"));
    EXPECT_THAT(failure, HasSubstr("the run waited 2 s for it (LEVELIZER_LOCK_TIMEOUT)"));
    EXPECT_THAT(failure, HasSubstr("End or commit that process's transaction"));
    EXPECT_THAT(failure, HasSubstr("database is locked"));

    const auto notes = observer.Notes();
    ASSERT_FALSE(notes.empty()) << "the wait was not told";
    EXPECT_THAT(notes.front(),
                HasSubstr("waiting for a lock on the SQLite database file '" + db_.Path() +
                          "', held by another process: 1 s of at "
                          "most 2 s"));
    EXPECT_EQ(observer.Over(), 1);
    EXPECT_EQ(db_.QueryText("SELECT count(*) FROM Dst"), "0");
}

// A lock let go within the limit is waited for; only a wait of a second or more is told, and
// the note ends with it.
TEST_F(SqliteWait, ALockLetGoWithinTheLimitIsWaitedFor) {
    struct Case {
        std::chrono::milliseconds held;
        bool told;
    } cases[] = {{300ms, false}, {1600ms, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held.count());
        RecordingObserver observer;
        WriteLock lock(db_.Path());
        std::thread letGo([&] {
            std::this_thread::sleep_for(c.held);
            lock.LetGo();
        });
        const auto start = Clock::now();
        const std::string failure = InsertWaiting(10s, observer);
        const auto waited = Clock::now() - start;
        letGo.join();
        EXPECT_EQ(failure, "");
        EXPECT_GE(waited, c.held - 50ms);
        EXPECT_EQ(!observer.Notes().empty(), c.told);
        EXPECT_EQ(observer.Over(), c.told ? 1 : 0);
    }
    EXPECT_EQ(db_.QueryText("SELECT count(*) FROM Dst"), "2");
}

}  // namespace
}  // namespace levelizer
