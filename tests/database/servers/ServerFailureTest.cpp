// Logins and failures of whole runs against the test server: every way in that a user has
// (password over TCP, the account's own over the local socket, a DSN), and every failure that
// must end as FAILURE with the rows before it kept and a message that says what happened.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "BackgroundProcess.h"
#include "database/TempSqliteDb.h"
#include "database/servers/ServerRun.h"

namespace levelizer::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const Table kSource{"Src", {{"Code", "VARCHAR(8)"}, {"ParentCode", "VARCHAR(8)"}}};
const std::vector<Values> kRows = {{"A", std::nullopt}, {"B", "A"}, {"C", "B"}, {"D", "B"}};
const Switches kSwitches = {{"/i", "Src"}, {"/o", "Dst"},  {"/n", "True"},
                            {"/l", "3"},   {"/c", "Code"}, {"/p", "ParentCode"}};

class ServerFailure : public ::testing::Test {
protected:
    ServerFailure() : sql_(ServerConnection()) {}

    // Src with kRows and Dst with these columns besides Seq (empty: no Dst at all).
    void Tables(const std::vector<Column>& output, const std::string& extra = "",
                const std::vector<Values>& rows = kRows) {
        const Dialect server = ServerDialect();
        sql_.Exec({"DROP TABLE IF EXISTS " + Q("Src"), "DROP TABLE IF EXISTS " + Q("Dst"),
                   CreateTable(kSource, server, false), InsertRows(kSource, rows, server)});
        if (output.empty()) return;
        std::string create = CreateTable({"Dst", output}, server, true);
        if (!extra.empty()) create.insert(create.size() - 1, ", " + extra);
        sql_.Exec({create});
    }
    static std::vector<Column> Output(const std::string& keyType = "VARCHAR(8)") {
        return {{"Code", keyType},
                {"ParentCode", keyType},
                {"Level_1", keyType},
                {"Prefix_1", "VARCHAR(1)"},
                {"Level_2", keyType},
                {"Prefix_2", "VARCHAR(1)"},
                {"Child_Prefix", "VARCHAR(1)"}};
    }
    std::vector<ServerSql::Row> Codes() {
        return sql_.Rows("SELECT " + Q("Code") + " FROM " + Q("Dst") + " ORDER BY Seq");
    }
    static std::string Q(const char* name) { return CurrentServer().Quote(name); }

    RunResult Run(const std::string& login, const std::string& database) {
        return RunBinary(kSwitches, ServerSource(login), database);
    }
    RunResult Run() { return Run(CurrentServer().PasswordLogin(), CurrentServer().Database()); }

    ServerSql sql_;
};

TEST_F(ServerFailure, EveryLoginWritesTheRows) {
    struct Case {
        const char* what;
        std::string login;
        std::string database;
    } cases[] = {
        {"user and password over TCP", CurrentServer().PasswordLogin(), CurrentServer().Database()},
        {"the account's own login over the local socket", CurrentServer().SocketLogin(),
         CurrentServer().Database()},
        {"a DSN of a private odbc.ini", "DSN=LevelizerTest", ""},
    };
    std::ofstream(ServerTestFolder() / "odbc.ini") << "[LevelizerTest]\n"
                                                   << CurrentServer().DsnEntry();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tables(Output());
        const RunResult result = Run(c.login, c.database);
        EXPECT_EQ(result.status, "SUCCESS") << result.process.err;
        EXPECT_EQ(result.log, "Levelizer run was successful");
        EXPECT_EQ(Codes(), (std::vector<ServerSql::Row>{{"A"}, {"B"}, {"C"}, {"D"}}));
    }
}

TEST_F(ServerFailure, WrongPasswordGivesNoConnectionAndShowsNoPassword) {
    Tables(Output());
    const std::string login = CurrentServer().WrongPasswordLogin();
    const RunResult result = Run(login, CurrentServer().Database());
    EXPECT_EQ(result.status, "FAILURE");
    EXPECT_EQ(result.log, "The connection to the database could not be established");
    const std::string password = login.substr(
        login.find("PWD=") + 4, login.find(';', login.find("PWD=")) - login.find("PWD=") - 4);
    EXPECT_THAT(result.process.err, Not(HasSubstr(password)));
    EXPECT_THAT(result.log.value_or(""), Not(HasSubstr(password)));
}

// A statement the server refuses stops the run before any row, with an empty log, whether the
// driver checks it when it is prepared or only when it runs.
TEST_F(ServerFailure, MissingTablesAndColumnsStopTheRunBeforeAnyRow) {
    struct Case {
        const char* what;
        std::vector<Column> output;
        bool dropSource;
    } cases[] = {
        {"missing input table", Output(), true},
        {"missing output table", {}, false},
        {"output table without Prefix_2",
         {{"Code", "VARCHAR(8)"},
          {"ParentCode", "VARCHAR(8)"},
          {"Level_1", "VARCHAR(8)"},
          {"Prefix_1", "VARCHAR(1)"},
          {"Level_2", "VARCHAR(8)"},
          {"Child_Prefix", "VARCHAR(1)"}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tables(c.output);
        if (c.dropSource) sql_.Exec({"DROP TABLE " + Q("Src")});
        const RunResult result = Run();
        EXPECT_EQ(result.status, "FAILURE");
        EXPECT_EQ(result.log, "") << result.process.err;
        EXPECT_THAT(result.process.err, HasSubstr("[42")) << result.process.err;
        if (!c.output.empty()) {
            EXPECT_TRUE(Codes().empty());
        }
    }
}

// A row the server refuses ends the run as that record's failure; the rows before it stay. So
// does a row with a value the server changed instead of refusing it: a MariaDB without strict
// mode cuts a value too long to its column's width, and says so only in its list of warnings.
TEST_F(ServerFailure, RefusedRowKeepsTheRowsBeforeIt) {
    struct Case {
        const char* what;
        std::vector<Column> output;
        std::string extra;
        std::string loginExtra = "";
        const char* says = "could not run the statement";
    } cases[] = {
        {"a CHECK constraint", Output(), "CHECK (" + Q("Code") + " <> 'C')"},
        // C's key is made eight characters long, its output column two wide.
        {"a value too long", Output("VARCHAR(8)"), ""},
        {"a value too long for a server that would cut it", Output("VARCHAR(8)"), "",
         "INITSTMT=SET SESSION sql_mode='';",
         "changed a value of the row instead of refusing it: [1265] Data truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.loginExtra.empty() && CurrentServer().Name() != "MariaDB") continue;
        Tables(c.output, c.extra,
               c.extra.empty() ? std::vector<Values>{{"A", std::nullopt},
                                                     {"B", "A"},
                                                     {"CCCCCCCC", "B"},
                                                     {"D", "B"}}
                               : kRows);
        if (c.extra.empty()) {
            const bool postgres = CurrentServer().Name() == "PostgreSQL";
            sql_.Exec({"ALTER TABLE " + Q("Dst") + (postgres ? " ALTER COLUMN " : " MODIFY ") +
                       Q("Code") + (postgres ? " TYPE" : "") + " VARCHAR(2)"});
        }
        const RunResult result =
            Run(CurrentServer().PasswordLogin() + c.loginExtra, CurrentServer().Database());
        EXPECT_EQ(result.status, "FAILURE");
        EXPECT_EQ(result.log, "Record could not be inserted!Code'ParentCode");
        EXPECT_THAT(result.process.err, HasSubstr(c.says));
        EXPECT_EQ(Codes(), (std::vector<ServerSql::Row>{{"A"}, {"B"}})) << result.process.err;
    }
}

// The server going away in the middle of the write: FAILURE, a message that says the
// connection was lost, and only whole rows from the start of the run in the table.
TEST_F(ServerFailure, ServerStoppedInTheMiddleOfTheWrite) {
    constexpr int kRecords = 200000;
    Tables(Output());
    sql_.Exec({"DELETE FROM " + Q("Src")});
    std::string insert = "INSERT INTO " + Q("Src") + " VALUES ('N0', NULL)";
    for (int i = 1; i < kRecords; ++i)
        insert += ", ('N" + std::to_string(i) + "', 'N" + std::to_string((i - 1) / 4) + "')";
    sql_.Exec({insert});

    e2e::TemporaryFolder folder;
    e2e::BackgroundProcess run(BinaryStart(folder.Path(), kSwitches,
                                           ServerSource(CurrentServer().PasswordLogin()),
                                           CurrentServer().Database()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (run.Running() && std::chrono::steady_clock::now() < deadline) {
        const auto count = sql_.Rows("SELECT COUNT(*) FROM " + Q("Dst"));
        if (count.at(0).at(0) != "0") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(run.Running()) << "the run ended before the server could be stopped";
    CurrentServer().Crash();
    const e2e::ProcessOutcome outcome = run.Wait(std::chrono::seconds(60));
    CurrentServer().Start();

    EXPECT_EQ(e2e::ReadFileBytes(folder / "TRVL42.txt"), "FAILURE");
    EXPECT_THAT(outcome.err, ::testing::ContainsRegex("[Cc]onnection|gone away|[Ll]ost"))
        << outcome.err;
    ServerSql after = ServerConnection();
    const auto rows =
        after.Rows("SELECT " + Q("Code") + ", " + Q("ParentCode") + ", " + Q("Level_1") + ", " +
                   Q("Level_2") + ", " + Q("Child_Prefix") + " FROM " + Q("Dst") + " ORDER BY Seq");
    ASSERT_LT(rows.size(), static_cast<std::size_t>(kRecords));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i][0], "N" + std::to_string(i)) << "row " << i;
        ASSERT_TRUE(rows[i][1] && rows[i][2] && rows[i][3] && rows[i][4]) << "row " << i;
    }
}

}  // namespace
}  // namespace levelizer::testing
