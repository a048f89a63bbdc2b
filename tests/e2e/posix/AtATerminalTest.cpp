// What a person at a terminal is told: the real binary with its stderr on a pseudo-terminal.

#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>

#include "e2e/BinaryRun.h"
#include "e2e/posix/TerminalRun.h"

namespace levelizer::e2e {
namespace {

class AtATerminal : public BinaryRun {
protected:
    TerminalOutcome RunHere(const Switches& changes = {}, int columns = 200) {
        const TerminalOutcome outcome = RunOnTerminal(Start(changes), columns);
        EXPECT_FALSE(outcome.timedOut) << "the program hung";
        return outcome;
    }
    // The lines of the screen once the progress line has been taken away.
    static std::string Summary(const std::string& screen) {
        const std::size_t cleared = screen.rfind("\r\033[K");
        return cleared == std::string::npos ? screen : screen.substr(cleared + 4);
    }
};

TEST_F(AtATerminal, StartedBareTheNoteIsFollowedByTheWayIn) {
    ProcessStart start = Start();
    start.arguments.clear();
    const TerminalOutcome outcome = RunOnTerminal(start);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.screen,
              "Trevolan - Levelizer [note]: This program is only meant to be started from the "
              "Trevolan\n"
              "Levelizer: a run needs its switches; levelizer --help lists them\n");
}

// However narrow the terminal, no line the progress draws reaches its last column.
TEST_F(AtATerminal, TheProgressLineNeverWraps) {
    FlatSource(3);
    Exec(OutputTable(3));
    const TerminalOutcome outcome = RunHere({}, 20);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.screen;
    std::string progress = outcome.screen.substr(0, outcome.screen.rfind("\r\033[K"));
    EXPECT_EQ(progress.rfind("Levelizer: connect", 0), 0u) << progress;
    std::size_t start = 0;
    for (std::size_t at; (at = progress.find("\r\033[K", start)) != std::string::npos;
         start = at + 4)
        EXPECT_LT(at - start, 20u) << progress.substr(start, at - start);
    EXPECT_LT(progress.size() - start, 20u);
}

// A run adds to the table; run again, it says how many rows were there before it.
TEST_F(AtATerminal, ARerunSaysWhatTheTableHeldBefore) {
    Exec("CREATE TABLE Src (Code VARCHAR(30), ParentCode VARCHAR(30))");
    Exec("INSERT INTO Src VALUES ('A', NULL), ('B', 'A'), ('C', 'X')");
    Exec(OutputTable(3));
    const std::string first = Summary(RunHere().screen);
    EXPECT_EQ(first.substr(0, first.find('\n')),
              "Levelizer: 3 records read, 2 rows written, 0 walks cut at the step limit, 1 parent "
              "that is the child of no record");
    EXPECT_EQ(first.find("held"), std::string::npos) << first;
    const std::string second = Summary(RunHere().screen);
    EXPECT_NE(second.find("\nNote: the output table held 2 rows before this run; they were "
                          "kept.\n"),
              std::string::npos)
        << second;
    EXPECT_NE(second.find("All of them as CSV: empty the output table, then run again with "
                          "LEVELIZER_PROBLEMS_CSV=file"),
              std::string::npos)
        << second;
    EXPECT_EQ(Count(), 4);
}

// Ctrl-C typed at the terminal: the rows written so far stay whole, the run says how many, and
// the process ends as interrupted.
TEST_F(AtATerminal, CtrlCSaysWhatWasKept) {
    FlatSource(1000000);
    Exec(OutputTable(3));
    const TerminalOutcome outcome =
        RunOnTerminal(Start({{"/n", "True"}}), 200, std::string("writing rows"));
    EXPECT_EQ(outcome.signal, SIGINT) << outcome.screen;
    std::smatch kept;
    const std::string screen = Summary(outcome.screen);
    ASSERT_TRUE(std::regex_search(screen, kept,
                                  std::regex("^Levelizer: interrupted: ([0-9]+) rows? (was|were) "
                                             "written and kept; the status file says FAILURE\n$")))
        << screen;
    EXPECT_EQ(Count(), std::stol(kept[1]));
    EXPECT_LT(Count(), 1000000);
    EXPECT_EQ(Status(), "FAILURE");
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(IntegrityCheck(), "ok");
}

}  // namespace
}  // namespace levelizer::e2e
