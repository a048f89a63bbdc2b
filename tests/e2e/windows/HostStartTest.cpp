// The program as the host starts it on Windows: a GUI process without a console or standard
// handles (the stand-in host, levelizer_stand_in_host.exe), on a desktop. What ends a run must
// reach the person there, in a box, after the status file and the log are final; what the run
// reports itself in the log is the host's to show, and holds nobody up. Under wine this needs
// a display (Xvfb); without one the cases are skipped (scripts/test-windows.sh runs them there,
// with LEVELIZER_REQUIRE_DESKTOP set).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/BinaryRun.h"

namespace levelizer::e2e {
namespace {

class HostStart : public BinaryRun {
protected:
    // The host's run with `changes`; the report's lines.
    std::vector<std::string> StartAsHost(const Switches& changes) {
        ProcessStart start;
        start.program = LEVELIZER_STAND_IN_HOST;
        start.arguments = {Folder() + "/report.txt", LEVELIZER_BINARY};
        for (const auto& [name, value] : WithChanges(changes, Folder())) {
            start.arguments.push_back(name);
            start.arguments.push_back(value);
        }
        start.workingDirectory = Folder();  // the host's run folder, where /D names the file
        start.timeout = std::chrono::seconds(60);
        const ProcessOutcome host = RunProcess(start);
        EXPECT_TRUE(host.Exited(0)) << host.err;
        std::vector<std::string> lines;
        std::string report = ReadFileBytes(Folder() + "/report.txt").value_or("");
        for (std::size_t at = 0; at < report.size();) {
            const std::size_t end = report.find('\n', at);
            lines.push_back(report.substr(at, end - at));
            at = end == std::string::npos ? report.size() : end + 1;
        }
        return lines;
    }
};

TEST_F(HostStart, AnErrorThatEndsTheRunWaitsInABoxAndLoggedOutcomesDoNot) {
    Exec("CREATE TABLE Src (Code VARCHAR(8), ParentCode VARCHAR(8))");
    Exec(OutputTable(3, "VARCHAR(8)"));
    const std::string noSuchTable =
        "box Levelizer|Run-time error -2147467259 (Database error): the SQLite "
        "database refused the statement \"SELECT RTRIM(\"Code\") AS Child1, "
        "RTRIM(\"ParentCode\") AS Parent1 FROM \"Missing\"\": no such table: Missing";
    struct Case {
        const char* what;
        Switches changes;
        std::vector<std::string> report;
        std::string log;
    } cases[] = {
        {"an input table that does not exist", {{"/i", "Missing"}}, {noSuchTable, "exit 1"}, ""},
        {"a depth that is no number",
         {{"/l", "x"}},
         {"box Levelizer|Run-time error 13 (Type mismatch): the depth setting (l) 'x' "
          "is not a number",
          "exit 1"},
         ""},
        // The host's own box for a wrong switch, then the run, whose error is boxed as well.
        {"an unknown switch before the run's error",
         {{"/x", "y"}, {"/i", "Missing"}},
         {"box Trevolan - Levelizer|Wrong argument in commandline: x with value y", noSuchTable,
          "exit 1"},
         ""},
        // Logged for the host, which shows it from the log: no box holds its run up.
        {"an empty input table", {}, {"exit 1"}, "The file Src does not contain any records!"},
        {"no connection",
         {{"/D", "missing.db"}},
         {"exit 1"},
         "The connection to the database could not be established"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> report = StartAsHost(c.changes);
        if (report == std::vector<std::string>{"desktop none"}) {
            // Where the caller has put up a display, a missing desktop is a failure.
            if (std::getenv("LEVELIZER_REQUIRE_DESKTOP")) FAIL() << "no desktop under the display";
            GTEST_SKIP() << "no desktop to show a box on";
        }
        EXPECT_EQ(report, c.report);
        EXPECT_EQ(Status(), "FAILURE");
        EXPECT_EQ(Log(), c.log);
    }
}

}  // namespace
}  // namespace levelizer::e2e
