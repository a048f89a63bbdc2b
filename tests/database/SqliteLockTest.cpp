// A database file that another connection holds past the busy timeout. The run's own timeout
// is 20 seconds; here the connection is given one second, which takes the same path.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <stdexcept>

#include "database/Command.h"
#include "database/Connection.h"
#include "database/Recordset.h"
#include "database/TempSqliteDb.h"
#include "database/sqlite/SqliteSession.h"
#include "platform/Error.h"

namespace levelizer {
namespace {

using database::Command;
using database::Recordset;
using testing::TempSqliteDb;
using Clock = std::chrono::steady_clock;

// A plain connection of the test's own that takes and keeps a lock.
class LockHolder {
public:
    LockHolder(const std::string& file, const char* begin) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(db_, begin, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot take the lock");
    }
    ~LockHolder() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

std::unique_ptr<Command> InsertCommand(database::Connection& cn) {
    auto command = std::make_unique<Command>();
    command->SetActiveConnection(cn);
    command->CommandText = "INSERT INTO [Dst] ([Code]) VALUES (?)";
    command->Parameters().Append(Command::CreateParameter("Code", database::adVarChar, 30));
    return command;
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(SqliteLock, AWriteLockPastTheTimeoutFailsTheRowAndKeepsTheCommittedBatch) {
    TempSqliteDb db({"CREATE TABLE Dst (Code VARCHAR(30))"});
    auto cn = db.Connect(1);
    auto insert = InsertCommand(*cn);
    const int batch = database::sqlite::SqliteSession::kRowsPerBatch;
    for (int i = 0; i < batch; ++i) {
        insert->Parameters().Item("Code").Value = "K" + std::to_string(i);
        insert->Execute();
    }
    {
        LockHolder writer(db.Path(), "BEGIN IMMEDIATE");
        insert->Parameters().Item("Code").Value = "late";
        const auto start = Clock::now();
        try {
            insert->Execute();
            FAIL() << "the row was written past another connection's write lock";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("database is locked"), std::string::npos)
                << e.what();
        }
        EXPECT_GE(SecondsSince(start), 0.9) << "the busy timeout was not waited for";
    }
    cn.reset();
    EXPECT_EQ(db.QueryText("SELECT count(*) FROM Dst"), std::to_string(batch));
    EXPECT_EQ(db.QueryText("PRAGMA integrity_check"), "ok");
}

TEST(SqliteLock, AnExclusiveLockPastTheTimeoutFailsTheSourceQuery) {
    TempSqliteDb db({"CREATE TABLE Src (Code VARCHAR(30))", "INSERT INTO Src VALUES ('A')"});
    auto cn = db.Connect(1);
    LockHolder writer(db.Path(), "BEGIN EXCLUSIVE");
    Recordset rs;
    const auto start = Clock::now();
    try {
        rs.Open("SELECT RTRIM([Code]) AS Child1 FROM [Src]", *cn);
        FAIL() << "the source was read past another connection's exclusive lock";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("database is locked"), std::string::npos) << e.what();
    }
    EXPECT_GE(SecondsSince(start), 0.9) << "the busy timeout was not waited for";
}

// A reader that keeps its read transaction open stops the commit of a batch: the rows of that
// batch cannot be kept, the failure says so, and the earlier batch stays.
TEST(SqliteLock, AReaderPastTheTimeoutFailsTheCommitAndKeepsTheEarlierBatch) {
    TempSqliteDb db({"CREATE TABLE Dst (Code VARCHAR(30))"});
    auto cn = db.Connect(1);
    auto insert = InsertCommand(*cn);
    const int batch = database::sqlite::SqliteSession::kRowsPerBatch;
    for (int i = 0; i < batch + 3; ++i) {
        insert->Parameters().Item("Code").Value = "K" + std::to_string(i);
        insert->Execute();
    }
    {
        LockHolder reader(db.Path(), "BEGIN; SELECT count(*) FROM Dst");
        try {
            cn->Close();
            FAIL() << "the batch was committed past another connection's read lock";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("database is locked"), std::string::npos)
                << e.what();
        }
    }
    // As at the end of a run, the command goes before the connection: a statement still alive
    // would keep the closed handle, and with it the transaction that could not be committed.
    insert.reset();
    cn.reset();
    EXPECT_EQ(db.QueryText("SELECT count(*) FROM Dst"), std::to_string(batch));
    EXPECT_EQ(db.QueryText("PRAGMA integrity_check"), "ok");
}

// The page limit of the connection stands for a full disk: the write fails, what was committed
// before stays and the file is intact.
TEST(SqliteLock, AFullDatabaseFailsTheRowAndKeepsTheCommittedBatch) {
    TempSqliteDb db({"CREATE TABLE Dst (Code VARCHAR(300))"});
    auto cn = db.Connect(1);
    const int batch = database::sqlite::SqliteSession::kRowsPerBatch;
    Command limit;
    limit.SetActiveConnection(*cn);
    const long pages = std::stol(db.QueryText("PRAGMA page_count"));
    // Room for a batch or two of 200-character rows (4 KiB pages), not for ten.
    limit.CommandText = "PRAGMA max_page_count = " + std::to_string(pages + 600);
    limit.Execute();
    auto insert = InsertCommand(*cn);
    const std::string filler(200, 'x');
    int written = 0;
    try {
        for (; written < 10 * batch; ++written) {
            insert->Parameters().Item("Code").Value = filler + std::to_string(written);
            insert->Execute();
        }
        FAIL() << "the page limit was never reached";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("full"), std::string::npos) << e.what();
    }
    cn.reset();
    const long kept = std::stol(db.QueryText("SELECT count(*) FROM Dst"));
    EXPECT_GE(kept, batch);
    EXPECT_LE(kept, written);
    EXPECT_EQ(db.QueryText("PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace levelizer
