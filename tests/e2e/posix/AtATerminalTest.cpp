// What a person at a terminal is told: the real binary with its stderr on a pseudo-terminal.

#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>

#include "e2e/BinaryRun.h"
#include "e2e/posix/TerminalRun.h"

namespace levelizer::e2e {
namespace {

// The screen text keeps the erase sequences the program sent, so a test can judge the progress
// drawing itself or, through Summary(), only what stands after it. The database and folder helpers
// come from BinaryRun and show what the same run left behind.
class AtATerminal : public BinaryRun {
protected:
    // A hang is recorded without ending the test: the outcome is still returned, and the caller's
    // own checks then print the screen reached by that time.
    TerminalOutcome RunHere(const Switches& changes = {}, int columns = 200) {
        const TerminalOutcome outcome = RunOnTerminal(Start(changes), columns);
        EXPECT_FALSE(outcome.timedOut) << "the program hung";
        return outcome;
    }
    // The lines of the screen once the progress line has been taken away.
    static std::string Summary(const std::string& screen) {
        // The sequence is a carriage return and "erase to the end of the line", four bytes, hence
        // the 4 skipped below. The last one counts because the progress is redrawn: of
        // "a\r\033[Kb\r\033[KDone" only "Done" is left.
        const std::size_t cleared = screen.rfind("\r\033[K");
        // Without an erase sequence there was no progress to take away, and the screen comes back
        // whole.
        return cleared == std::string::npos ? screen : screen.substr(cleared + 4);
    }
};

TEST_F(AtATerminal, StartedBareTheNoteIsFollowedByTheWayIn) {
    ProcessStart start = Start();
    // Only the arguments go; the program, folder and environment stay as Start() set them.
    start.arguments.clear();
    const TerminalOutcome outcome = RunOnTerminal(start);
    EXPECT_EQ(outcome.exitCode, 1);
    // The comparison is exact, so a progress line or an erase sequence on this road would fail it
    // too.
    EXPECT_EQ(outcome.screen,
              "Levelizer: note: This program is only meant to be started from the Trevolan\n"
              "Levelizer: note: a run needs its switches; levelizer --help lists them\n");
}

// However narrow the terminal, no line the progress draws reaches its last column.
TEST_F(AtATerminal, TheProgressLineNeverWraps) {
    FlatSource(3);
    Exec(OutputTable(3));
    // Twenty columns are fewer than the progress text needs in full, so the program has to shorten
    // what it draws.
    const TerminalOutcome outcome = RunHere({}, 20);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.screen;
    // The last erase and all after it are cut off, since the closing summary may be wider than the
    // terminal and is not judged here.
    std::string progress = outcome.screen.substr(0, outcome.screen.rfind("\r\033[K"));
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the text begins with these words.
    EXPECT_EQ(progress.rfind("Levelizer: connect", 0), 0u) << progress;
    std::size_t start = 0;
    // Each stretch between two erases is one drawing of the line. In "abc\r\033[Kdefg" the first
    // is 3 long (at 3, start 0), then start moves to 7. A length below 20 leaves the last column
    // free, where a terminal would be about to wrap.
    for (std::size_t at; (at = progress.find("\r\033[K", start)) != std::string::npos;
         start = at + 4)
        EXPECT_LT(at - start, 20u) << progress.substr(start, at - start);
    // The last drawing has no erase behind it, because that one was cut off above, so the loop
    // never measures it: in the example it is 11 - 7 = 4 long.
    EXPECT_LT(progress.size() - start, 20u);
}

// A run adds to the table; run again, it says how many rows were there before it.
TEST_F(AtATerminal, ARerunSaysWhatTheTableHeldBefore) {
    Exec("CREATE TABLE Src (Code VARCHAR(30), ParentCode VARCHAR(30))");
    // A is a top record, B its child, and C names a parent X that no record has. C is read but not
    // written, which gives 3 records, 2 rows and 1 unknown parent.
    Exec("INSERT INTO Src VALUES ('A', NULL), ('B', 'A'), ('C', 'X')");
    Exec(OutputTable(3));
    const std::string first = Summary(RunHere().screen);
    EXPECT_EQ(first.substr(0, first.find('\n')),
              "Levelizer: 3 records read, 2 rows written, 0 walks cut at the step limit, 1 parent "
              "that is the child of no record");
    // The table was empty before the first run, so the note about earlier rows must not appear.
    EXPECT_EQ(first.find("held"), std::string::npos) << first;
    const std::string second = Summary(RunHere().screen);
    // The line break at the front of the pattern makes sure that the note starts a line of its
    // own.
    EXPECT_NE(second.find("\nNote: the output table held 2 rows before this run; they were "
                          "kept.\n"),
              std::string::npos)
        << second;
    EXPECT_NE(second.find("All of them as CSV: empty the output table, then run again with "
                          "LEVELIZER_PROBLEMS_CSV=file"),
              std::string::npos)
        << second;
    // Two rows from each run: the second adds its rows without replacing those of the first.
    EXPECT_EQ(Count(), 4);
}

// Ctrl-C typed at the terminal: the rows written so far stay whole, the run says how many, and
// the process ends as interrupted.
TEST_F(AtATerminal, CtrlCSaysWhatWasKept) {
    // The source is large so that the interrupt arrives while rows are still being written; the
    // check below that fewer than 1000000 are stored relies on it.
    FlatSource(1000000);
    Exec(OutputTable(3));
    const TerminalOutcome outcome =
        RunOnTerminal(Start({{"/n", "True"}}), 200, std::string("writing rows"));
    // The process must die of the signal itself, not leave with an exit code, so that a shell that
    // started it can tell it was interrupted.
    EXPECT_EQ(outcome.signal, SIGINT) << outcome.screen;
    std::smatch kept;
    const std::string screen = Summary(outcome.screen);
    // This check has to end the test when it fails, because kept[1], the number of rows, is read
    // right after it.
    ASSERT_TRUE(
        std::regex_search(screen, kept,
                          std::regex("^Levelizer: error: interrupted: ([0-9]+) rows? (was|were) "
                                     "written and kept; the status file says FAILURE\n$")))
        << screen;
    // The number told to the user must be exactly what the table holds, so no row may be committed
    // uncounted or counted and then lost.
    EXPECT_EQ(Count(), std::stol(kept[1]));
    EXPECT_LT(Count(), 1000000);
    EXPECT_EQ(Status(), "FAILURE");
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(IntegrityCheck(), "ok");
}

// How deep the hierarchy is and what falls below the level count, at the terminal and in the
// CSV, for plain keys, a context and two-part keys.
TEST_F(AtATerminal, TheDepthAndTheRecordsBelowTheLevels) {
    // Each record is the child of the one before it, so A stands on level 1 and F on level 6; with
    // three levels D, E and F fall below.
    const std::string kChain =
        "INSERT INTO Src VALUES ('A', NULL), ('B', 'A'), ('C', 'B'), ('D', 'C'), ('E', 'D'),"
        " ('F', 'E')";
    // Both texts are compared whole. The path names only the ancestors that are themselves below
    // the kept levels: "D > E" for F, nothing for D, whose parent C is on level 3. Bars are drawn
    // against the fullest level: context K1 fills levels 1 to 4 and K2 levels 1 and 2, so the
    // counts are 2, 2, 1, 1 and a bar for 1 is half as long as one for 2. A two-part key contains
    // a comma and is therefore quoted in the CSV.
    struct Case {
        const char* what;
        std::vector<std::string> setup;
        Switches switches;
        std::string summary, csv;
    } cases[] = {
        {"a chain of six at three levels",
         {"CREATE TABLE Src (Code VARCHAR(30), ParentCode VARCHAR(30))", kChain, OutputTable(3)},
         {},
         "Levelizer: 6 records read, 6 rows written, 0 walks cut at the step limit, 0 parents "
         "that are the child of no record\n"
         "Depth: 6 levels deep; 3 records stand below the 3 levels, on no level of their own: "
         "raise /l to 6 to keep them.\n"
         "Records per level; /l 3 keeps levels 1 to 3:\n"
         "  level 1  ######################################## 1\n"
         "  level 2  ######################################## 1\n"
         "  level 3  ######################################## 1\n"
         "  -------  below level 3: no level of their own\n"
         "  level 4  ######################################## 1\n"
         "  level 5  ######################################## 1\n"
         "  level 6  ######################################## 1\n"
         "Records below the 3 levels, on no level of their own, the deepest first:\n"
         "  F (parent E): would stand on level 6, below D > E\n"
         "  E (parent D): would stand on level 5, below D\n"
         "  D (parent C): would stand on level 4\n"
         "All 3 problems are in problems.csv.\n",
         "Kind,Context,Key,ParentKey,RecordsAffected,Path\r\n"
         "below the levels,,F,E,1,D > E\r\n"
         "below the levels,,E,D,1,D\r\n"
         "below the levels,,D,C,1,\r\n"},
        {"the same chain at six levels",
         {"CREATE TABLE Src (Code VARCHAR(30), ParentCode VARCHAR(30))", kChain, OutputTable(6)},
         {{"/l", "6"}},
         "Levelizer: 6 records read, 6 rows written, 0 walks cut at the step limit, 0 parents "
         "that are the child of no record\n"
         "Depth: 6 levels deep, within the 6 levels.\n"
         "Records per level, all within /l 6:\n"
         "  level 1  ######################################## 1\n"
         "  level 2  ######################################## 1\n"
         "  level 3  ######################################## 1\n"
         "  level 4  ######################################## 1\n"
         "  level 5  ######################################## 1\n"
         "  level 6  ######################################## 1\n"
         "No problems: problems.csv holds the header line only.\n",
         "Kind,Context,Key,ParentKey,RecordsAffected,Path\r\n"},
        {"two hierarchies in their contexts",
         {"CREATE TABLE Src (Code VARCHAR(30), ParentCode VARCHAR(30), Ctx VARCHAR(5))",
          "INSERT INTO Src VALUES ('A', NULL, 'K1'), ('B', 'A', 'K1'), ('C', 'B', 'K1'),"
          " ('D', 'C', 'K1'), ('A', NULL, 'K2'), ('D', 'A', 'K2')",
          "CREATE TABLE Dst (Code VARCHAR(30), ParentCode VARCHAR(30), Ctx VARCHAR(5),"
          " Level_1 VARCHAR(30), Prefix_1 CHAR(1), Level_2 VARCHAR(30), Prefix_2 CHAR(1),"
          " Child_Prefix CHAR(1))"},
         {{"/t", "Ctx"}},
         "Levelizer: 6 records read, 6 rows written, 0 walks cut at the step limit, 0 parents "
         "that are the child of no record\n"
         "Depth: 4 levels deep; 1 record stands below the 3 levels, on no level of its own: "
         "raise /l to 4 to keep it.\n"
         "Records per level; /l 3 keeps levels 1 to 3:\n"
         "  level 1  ######################################## 2\n"
         "  level 2  ######################################## 2\n"
         "  level 3  ####################                     1\n"
         "  -------  below level 3: no level of their own\n"
         "  level 4  ####################                     1\n"
         "Records below the 3 levels, on no level of their own, the deepest first:\n"
         "  D in context K1 (parent C): would stand on level 4\n"
         "The one problem is in problems.csv.\n",
         "Kind,Context,Key,ParentKey,RecordsAffected,Path\r\n"
         "below the levels,K1,D,C,1,\r\n"},
        {"two-part keys",
         {"CREATE TABLE Src (Co VARCHAR(4), Sub VARCHAR(4), PCo VARCHAR(4), PSub VARCHAR(4))",
          "INSERT INTO Src VALUES ('A', '1', NULL, NULL), ('B', '2', 'A', '1'),"
          " ('C', '3', 'B', '2'), ('D', '4', 'C', '3')",
          "CREATE TABLE Dst (Co VARCHAR(4), Sub VARCHAR(4), PCo VARCHAR(4), PSub VARCHAR(4),"
          " Level_1ColOne VARCHAR(4), Level_1ColTwo VARCHAR(4), Prefix_1 CHAR(1),"
          " Child_Prefix CHAR(1))"},
         {{"/c", "Co,Sub"}, {"/p", "PCo,PSub"}, {"/l", "2"}},
         "Levelizer: 4 records read, 4 rows written, 0 walks cut at the step limit, 0 parents "
         "that are the child of no record\n"
         "Depth: 4 levels deep; 2 records stand below the 2 levels, on no level of their own: "
         "raise /l to 4 to keep them.\n"
         "Records per level; /l 2 keeps levels 1 to 2:\n"
         "  level 1  ######################################## 1\n"
         "  level 2  ######################################## 1\n"
         "  -------  below level 2: no level of their own\n"
         "  level 3  ######################################## 1\n"
         "  level 4  ######################################## 1\n"
         "Records below the 2 levels, on no level of their own, the deepest first:\n"
         "  D,4 (parent C,3): would stand on level 4, below C,3\n"
         "  C,3 (parent B,2): would stand on level 3\n"
         "All 2 problems are in problems.csv.\n",
         "Kind,Context,Key,ParentKey,RecordsAffected,Path\r\n"
         "below the levels,,\"D,4\",\"C,3\",1,\"C,3\"\r\n"
         "below the levels,,\"C,3\",\"B,2\",1,\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database but not their columns, so both tables are made anew; IF
        // EXISTS covers the first pass, when there are none.
        Exec("DROP TABLE IF EXISTS Src");
        Exec("DROP TABLE IF EXISTS Dst");
        for (const std::string& sql : c.setup) Exec(sql);
        Switches switches = c.switches;
        switches.push_back({"/n", "True"});
        ProcessStart start = Start(switches);
        // LC_ALL goes before LC_CTYPE, and both before LANG, so LANG=C only decides once the other
        // two are removed. The expected bars and arrows are plain ASCII.
        start.environment["LANG"] = "C";
        start.environment["LC_ALL"] = std::nullopt;
        start.environment["LC_CTYPE"] = std::nullopt;
        // A relative name, which the run resolves to its own folder; the file is read back from
        // there below.
        start.environment["LEVELIZER_PROBLEMS_CSV"] = "problems.csv";
        // At 80 columns the summary's longer lines must still come out unbroken, as the expected
        // texts have them.
        const TerminalOutcome outcome = RunOnTerminal(start, 80);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.screen;
        EXPECT_EQ(Summary(outcome.screen), c.summary);
        // The bytes are compared, so the CRLF line ends count. A missing file equals no text, and
        // one left by the case before would differ from what this case expects.
        EXPECT_EQ(ReadFileBytes(Folder() + "/problems.csv"), c.csv);
    }
}

}  // namespace
}  // namespace levelizer::e2e
