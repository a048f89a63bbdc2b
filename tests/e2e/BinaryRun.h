#pragma once

// A fixture for runs of the real binary on a SQLite file in a temporary folder, which is also
// the run's working folder and holds its status file TRVL42.txt and log TRVL42.log, and a
// second connection of the test's own that can hold the file locked while the run goes on.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BackgroundProcess.h"
#include "RunProcess.h"
#include "database/TempSqliteDb.h"

namespace levelizer::e2e {

using Switches = std::vector<std::pair<std::string, std::string>>;
using Rows = std::vector<testing::TempSqliteDb::Row>;

// The output table of `levels` levels for the single-part keys Code and ParentCode.
inline std::string OutputTable(int levels, const std::string& keyType = "VARCHAR(30)") {
    std::string sql = "CREATE TABLE Dst (Code " + keyType + ", ParentCode " + keyType;
    for (int n = 1; n < levels; ++n)
        sql += ", Level_" + std::to_string(n) + " " + keyType + ", Prefix_" + std::to_string(n) +
               " CHAR(1)";
    return sql + ", Child_Prefix CHAR(1))";
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A plain connection of the test's own, for holding locks while a run waits.
class SqliteHolder {
public:
    explicit SqliteHolder(const std::string& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + file);
        sqlite3_busy_timeout(db_, 20000);
    }
    ~SqliteHolder() { sqlite3_close_v2(db_); }
    SqliteHolder(const SqliteHolder&) = delete;
    SqliteHolder& operator=(const SqliteHolder&) = delete;
    void Exec(const std::string& sql) {
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
    }

private:
    sqlite3* db_ = nullptr;
};

class BinaryRun : public ::testing::Test {
protected:
    BinaryRun() : db_({}, "hierarchy.db") {}

    void Exec(const std::string& sql) { db_.Exec(sql); }

    // The switches of a run of the worked layout; `changes` replace or add switches.
    static Switches WithChanges(const Switches& changes, const std::string& folder) {
        Switches switches = {
            {"/N", folder + "/@42"}, {"/i", "Src"},    {"/o", "Dst"},
            {"/n", "False"},         {"/l", "3"},      {"/c", "Code"},
            {"/p", "ParentCode"},    {"/S", "sqlite"}, {"/D", "hierarchy.db"},
            {"/T", "True"},
        };
        for (const auto& change : changes) {
            bool replaced = false;
            for (auto& s : switches)
                if (s.first == change.first) {
                    s.second = change.second;
                    replaced = true;
                }
            if (!replaced) switches.push_back(change);
        }
        return switches;
    }
    ProcessStart Start(const Switches& changes = {}) const {
        ProcessStart start;
        start.program = LEVELIZER_BINARY;
        for (const auto& [name, value] : WithChanges(changes, Folder())) {
            start.arguments.push_back(name);
            start.arguments.push_back(value);
        }
        start.workingDirectory = Folder();
        start.environment = ConsoleEnvironment();
        return start;
    }
    // A whole run; it must end by itself, without a crash.
    ProcessOutcome Run(const Switches& changes = {}, const ProcessLimits& limits = {}) {
        BackgroundProcess process(Start(changes), limits);
        return Finish(process);
    }
    static ProcessOutcome Finish(BackgroundProcess& process) {
        ProcessOutcome outcome = process.Wait(std::chrono::seconds(120));
        EXPECT_FALSE(outcome.timedOut) << "the program hung";
        EXPECT_EQ(outcome.signal, 0) << "the program crashed: " << outcome.err;
        return outcome;
    }

    std::string Folder() const { return db_.Folder().string(); }
    std::optional<std::string> Status() const { return ReadFileBytes(Folder() + "/TRVL42.txt"); }
    std::optional<std::string> Log() const { return ReadFileBytes(Folder() + "/TRVL42.log"); }
    long Count(const std::string& table = "Dst") const {
        return std::stol(db_.QueryText("SELECT count(*) FROM " + table));
    }
    std::string IntegrityCheck() const { return db_.QueryText("PRAGMA integrity_check"); }

    void ExpectSuccess(const ProcessOutcome& outcome) const {
        EXPECT_TRUE(outcome.Exited(0)) << outcome.err;
        EXPECT_EQ(Status(), "SUCCESS");
        EXPECT_EQ(Log(), "Levelizer run was successful");
    }
    // A failed run: status 1, "FAILURE", the log as given, the database intact.
    void ExpectFailure(const ProcessOutcome& outcome, const std::string& log) const {
        EXPECT_TRUE(outcome.Exited(1)) << outcome.err;
        EXPECT_EQ(Status(), "FAILURE");
        EXPECT_EQ(Log(), log);
        EXPECT_EQ(IntegrityCheck(), "ok");
    }

    // `count` top records K1, K2, ... that nobody parents: each one is written.
    void FlatSource(long count) {
        Exec("CREATE TABLE Src (Code VARCHAR(30), ParentCode VARCHAR(30))");
        Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
             std::to_string(count) + ") INSERT INTO Src SELECT 'K' || i, NULL FROM n");
    }

    testing::TempSqliteDb db_;
};

}  // namespace levelizer::e2e
