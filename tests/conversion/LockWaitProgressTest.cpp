// At a terminal, a run that another process's lock keeps waiting says so on its progress line,
// with the file and how long it will wait, and goes back to its phase once the lock is gone.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "conversion/RunConversion.h"
#include "database/TempSqliteDb.h"
#include "platform/RecordingUserInterface.h"

#ifndef _WIN32
#include "conversion/TerminalOnStderr.h"

namespace levelizer {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;

TEST(LockWaitProgress, AWaitForAnotherProcesssLockIsShownUntilTheLockGoes) {
    testing::TempSqliteDb db({
        "CREATE TABLE Src (Code VARCHAR(8), ParentCode VARCHAR(8))",
        "INSERT INTO Src VALUES ('A', NULL), ('B', 'A')",
        "CREATE TABLE Dst (Code TEXT, ParentCode TEXT, Level_1 TEXT, Prefix_1 TEXT, "
        "Child_Prefix TEXT)",
    });
    RunSettings settings;
    settings.StatusFile = (db.Folder() / "TRVL7.txt").string();
    settings.InputTable = "Src";
    settings.OutputTable = "Dst";
    settings.IncludeParents = true;
    settings.Depth = 3;
    settings.ChildColumn = "Code";
    settings.ParentColumn = "ParentCode";
    settings.ServerName = "sqlite";
    settings.Database = db.Path();
    settings.Trusted = true;

    // Another connection's write lock, let go after a second and a half.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.Path().c_str(), &holder, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread letGo([holder] {
        std::this_thread::sleep_for(1500ms);
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(holder);
    });

    ScopedRecordingUserInterface ui;
    bool succeeded = false;
    {
        testing::TerminalOnStderr terminal;
        succeeded = RunConversion(settings);
    }
    letGo.join();
    EXPECT_TRUE(succeeded);
    const std::vector<std::string>& lines = ui->progress;
    const auto note = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("waiting for a lock") != std::string::npos;
    });
    ASSERT_NE(note, lines.end()) << "the wait was not shown";
    EXPECT_EQ(*note, "Levelizer: writing rows: waiting for a lock on the SQLite database file '" +
                         db.Path() + "', held by another process: 1 s of at most 20 s");
    EXPECT_THAT(std::vector<std::string>(note, lines.end()), Contains("Levelizer: writing rows"))
        << "the note stayed after the wait";
    EXPECT_EQ(db.QueryText("SELECT count(*) FROM Dst"), "2");
}

}  // namespace
}  // namespace levelizer

#endif  // _WIN32
