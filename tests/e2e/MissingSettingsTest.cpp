// A setting left out, or given under a switch in the wrong letter case, is named by its switch
// with what to give, while the exit status, the status file and the log stay what they were.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BinaryRun.h"

namespace levelizer::e2e {
namespace {

class MissingSettings : public BinaryRun {
protected:
    MissingSettings() {
        Exec("CREATE TABLE Src (Code VARCHAR(30), ParentCode VARCHAR(30))");
        Exec("INSERT INTO Src VALUES ('A', NULL), ('B', 'A')");
        Exec(OutputTable(3));
    }
    // The worked run without the switch `left` (empty: none left out), with `extra` added.
    ProcessOutcome RunWithout(const std::string& left, const Switches& extra = {}) {
        ProcessStart start = Start(extra);
        std::vector<std::string> kept;
        for (std::size_t i = 0; i + 1 < start.arguments.size(); i += 2)
            if (start.arguments[i] != left) {
                kept.push_back(start.arguments[i]);
                kept.push_back(start.arguments[i + 1]);
            }
        start.arguments = kept;
        return RunProcess(start);
    }
};

TEST_F(MissingSettings, EachIsNamedByItsSwitchWithTheOutcomeOfBefore) {
    const std::string kConnection = "The connection to the database could not be established";
    struct Case {
        std::string left;
        Switches extra;
        std::string said;
        std::optional<std::string> status, log;
    } cases[] = {
        {"/N",
         {},
         "Run-time error 75 (Path/File access error): the status file is not set: give "
         "/N folder/@number\n",
         std::nullopt,
         std::nullopt},
        {"/i", {}, "the input table is not set: give /i table\n", "FAILURE", ""},
        {"/o", {}, "the output table is not set: give /o table\n", "FAILURE", ""},
        {"/n",
         {},
         "Run-time error 13 (Type mismatch): the include-parents setting is not set: "
         "give /n True or /n False\n",
         "FAILURE",
         ""},
        {"/l",
         {{"/L", "3"}},
         "Run-time error 13 (Type mismatch): the level count is not set: "
         "give /l levels (/L was given: switch names are case-sensitive)\n",
         "FAILURE",
         ""},
        {"/c", {}, "the child column is not set: give /c column\n", "FAILURE", ""},
        {"/p", {}, "the parent column is not set: give /p column\n", "FAILURE", ""},
        {"/T",
         {},
         "the trusted-connection setting is not set: give /T True or /T False\n",
         "FAILURE",
         ""},
        // Met by the run at the connection, which the host reads in the log as before.
        {"/S",
         {},
         "Levelizer: warning: the database is not set: give /S sqlite, "
         "/S odbc:connection-string or /S server\n",
         "FAILURE",
         kConnection},
        {"/D",
         {},
         "Levelizer: warning: the database file is not set: give /D file\n",
         "FAILURE",
         kConnection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        std::filesystem::remove(Folder() + "/TRVL42.txt");
        std::filesystem::remove(Folder() + "/TRVL42.log");
        const ProcessOutcome outcome = RunWithout(c.left, c.extra);
        EXPECT_TRUE(outcome.Exited(1)) << outcome.err;
        EXPECT_TRUE(Contains(outcome.err, c.said)) << outcome.err;
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(Log(), c.log);
    }
    EXPECT_EQ(Count(), 0);
}

// Everything left out is said in one go, the connection settings among them.
TEST_F(MissingSettings, AllOfThemAtOnce) {
    ProcessStart start = Start();
    start.arguments = {"/N", Folder() + "/@42", "/i", "Src", "/s", "sqlite"};
    const ProcessOutcome outcome = RunProcess(start);
    EXPECT_TRUE(outcome.Exited(1));
    EXPECT_TRUE(Contains(outcome.err,
                         "the output table is not set: give /o table\n"
                         "the include-parents setting is not set: give /n True or /n False\n"
                         "the level count is not set: give /l levels\n"
                         "the child column is not set: give /c column\n"
                         "the parent column is not set: give /p column\n"
                         "the trusted-connection setting is not set: give /T True or /T False\n"
                         "the database is not set: give /S sqlite, /S odbc:connection-string or "
                         "/S server (/s was given: switch names are case-sensitive)\n"))
        << outcome.err;
    EXPECT_EQ(Status(), "FAILURE");
    EXPECT_EQ(Log(), "");
}

}  // namespace
}  // namespace levelizer::e2e
