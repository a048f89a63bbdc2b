#include "conversion/RunConversion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#ifndef _WIN32
#include <pty.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "database/TempSqliteDb.h"
#include "platform/Error.h"
#include "platform/ExpectError.h"
#include "platform/RecordingUserInterface.h"
#include "platform/Terminal.h"
#include "platform/UserInterface.h"

namespace levelizer {
namespace {

using testing::ExpectError;
using testing::TempSqliteDb;

// The worked example: A heads the chain A-B-C, and D's parent X is the child of no record.
const char* const kSource[] = {
    "CREATE TABLE Src (Code VARCHAR(8), ParentCode VARCHAR(8))",
    "INSERT INTO Src VALUES ('A', NULL), ('B', 'A'), ('C', 'B'), ('D', 'X')",
};
const char* const kOutput =
    "CREATE TABLE Dst (Code TEXT, ParentCode TEXT, Level_1 TEXT, Prefix_1 TEXT, Level_2 TEXT,"
    " Prefix_2 TEXT, Level_3 TEXT, Prefix_3 TEXT, Child_Prefix TEXT";

std::string OutputTable(const std::string& constraint = "") {
    return std::string(kOutput) + (constraint.empty() ? "" : ", " + constraint) + ")";
}

std::optional<std::string> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void PutFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A run over a database file in a temporary folder, with the status file and the log beside
// it. The settings are the worked example's; a test changes what it is about.
class TrialRun : public RunSettings {
public:
    explicit TrialRun(std::initializer_list<std::string_view> statements) : db_(statements) {
        StatusFile = (db_.Folder() / "TRVL7.txt").string();
        InputTable = "Src";
        OutputTable = "Dst";
        LevelCount = 4;
        ChildColumn = "Code";
        ParentColumn = "ParentCode";
        ServerName = "sqlite";
        Database = db_.Path();
        Trusted = true;
    }

    bool operator()() const { return RunConversion(*this); }

    std::optional<std::string> Status() const { return FileBytes(StatusFile); }
    std::optional<std::string> Log() const { return FileBytes(LogPath()); }
    std::filesystem::path LogPath() const { return db_.Folder() / "TRVL7.log"; }
    // What an earlier run left behind.
    void EarlierRunSucceeded() const {
        PutFile(StatusFile, "SUCCESS");
        PutFile(LogPath(), "Levelizer run was successful");
    }
    std::vector<TempSqliteDb::Row> Rows(const std::string& columns = "*") const {
        return db_.Query("SELECT " + columns + " FROM Dst ORDER BY rowid");
    }
    const TempSqliteDb& Db() const { return db_; }

private:
    TempSqliteDb db_;
};

TEST(RunConversion, SuccessLeavesExactlyTheTwoWordsAndTheRows) {
    TrialRun run({kSource[0], kSource[1], OutputTable()});
    run.EarlierRunSucceeded();
    ScopedRecordingUserInterface ui;
    EXPECT_TRUE(run());
    EXPECT_EQ(run.Status(), "SUCCESS");
    EXPECT_EQ(run.Log(), "Levelizer run was successful");
    EXPECT_EQ(ui->pointerChanges, (std::vector<bool>{true, false}));
    EXPECT_TRUE(ui->messages.empty());
    // Without IncludeParents only C and D, the records that are nobody's parent, get rows.
    EXPECT_EQ(run.Rows(), (std::vector<TempSqliteDb::Row>{
                              {"C", "B", "A", " ", "B", " ", "C", " ", "?"},
                              {"D", "X", "X", " ", "D", " ", "D", "?", "?"},
                          }));
}

// Records K1 to K`count` under the parent T, which is no record, but for K`topAt`, which has
// no parent; all of them are leaves, so each yields a row.
std::string FlatSourceRows(int count, int topAt) {
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(count) +
           ") INSERT INTO Src SELECT 'K' || i, CASE WHEN i = " + std::to_string(topAt) +
           " THEN NULL ELSE 'T' END FROM n";
}

// Records K1 to K`count` under the parent T, but row `duplicateAt` repeats the key K1 in
// small letters and row `nullAt` has a null key.
std::string SourceRowsWithFaults(int count, int duplicateAt, int nullAt) {
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(count) + ") INSERT INTO Src SELECT CASE i WHEN " +
           std::to_string(duplicateAt) + " THEN 'k1' WHEN " + std::to_string(nullAt) +
           " THEN NULL ELSE 'K' || i END, 'T' FROM n";
}

std::vector<TempSqliteDb::Row> Codes(int from, int to) {
    std::vector<TempSqliteDb::Row> rows;
    for (int i = from; i <= to; ++i) rows.push_back({"K" + std::to_string(i)});
    return rows;
}

// Rows of every size come out whole: many small ones after each other, one larger than all
// the others together, and rows of growing size in between.
TEST(RunConversion, RowsOfEverySizeAreWrittenWhole) {
    const int count = 3000;
    const int huge = 1700;  // the row whose description takes 300,000 bytes
    TrialRun run({"CREATE TABLE Src (Code VARCHAR(8), ParentCode VARCHAR(8), Descr TEXT)",
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(count) +
                      ") INSERT INTO Src SELECT 'K' || i, 'T', 'D' || i || '-' || "
                      "substr(hex(zeroblob(150000)), 1, CASE WHEN i = " +
                      std::to_string(huge) + " THEN 300000 ELSE (i * 37) % 2000 END) FROM n",
                  "CREATE TABLE Dst (Code TEXT, ParentCode TEXT, Descr TEXT, Level_1 TEXT,"
                  " Desc_1 TEXT, Prefix_1 TEXT, Child_Prefix TEXT)"});
    run.LevelCount = 2;
    run.DescColumn = "Descr";
    ScopedRecordingUserInterface ui;
    ASSERT_TRUE(run());
    EXPECT_EQ(run.Db().Query("SELECT count(*), count(DISTINCT Level_1 || Prefix_1 || Child_Prefix)"
                             " FROM Dst"),
              (std::vector<TempSqliteDb::Row>{{std::to_string(count), "1"}}));
    // Every row's own texts are its record's, in the order of the records.
    EXPECT_EQ(run.Db().Query("SELECT count(*) FROM Dst JOIN Src ON Src.rowid = Dst.rowid"
                             " WHERE Dst.Code IS NOT Src.Code OR Dst.Descr IS NOT Src.Descr"
                             " OR Dst.ParentCode IS NOT 'T' OR Dst.Level_1 IS NOT 'T'"),
              (std::vector<TempSqliteDb::Row>{{"0"}}));
    EXPECT_EQ(run.Db().Query("SELECT length(Descr) FROM Dst WHERE Code = 'K" +
                             std::to_string(huge) + "'"),
              (std::vector<TempSqliteDb::Row>{{"300006"}}));
}

// The outcomes the host is told of in the log; each leaves "FAILURE", whatever an earlier run
// left, and puts the pointer back.
TEST(RunConversion, ReportedFailuresLeaveFailureAndOneMessage) {
    struct Case {
        const char* what;
        std::vector<std::string> statements;
        void (*change)(TrialRun&);
        const char* log;
        std::size_t boxes;
        std::vector<TempSqliteDb::Row> rows;  // what stays in the output table
        const char* inBox = "";               // what the box says, when there is one
    } cases[] = {
        {"missing database file",
         {},
         [](TrialRun& r) { r.Database += ".missing"; },
         "The connection to the database could not be established",
         0,
         {}},
        {"empty input table, named by its text",
         {kSource[0], OutputTable()},
         [](TrialRun& r) { r.InputTable = "main.Src"; },
         "The file main.Src does not contain any records!",
         0,
         {}},
        {"output table that does not exist",
         {kSource[0], kSource[1]},
         [](TrialRun&) {},
         "",
         1,
         {},
         "no such table: Dst"},
        {"failed insert of a top record",
         {kSource[0], kSource[1], OutputTable("CHECK (Code <> 'A')")},
         [](TrialRun& r) { r.IncludeParents = true; },
         "Record could not be inserted!",
         1,
         {},
         "CHECK constraint failed"},
        {"failed insert of another record, after a row that stays",
         {kSource[0], kSource[1], OutputTable("CHECK (Code <> 'D')")},
         [](TrialRun& r) {
             r.ChildColumn = " Code";
             r.ParentColumn = "ParentCode ";
         },
         "Record could not be inserted! Code'ParentCode ",
         1,
         {{"C"}},
         "CHECK constraint failed"},
        // Far into the run the balancing is blocks of rows ahead of the writing: the record
        // refused is the one named (the only one without parent), and exactly the rows before
        // it stay.
        {"failed insert far into a long run",
         {kSource[0], FlatSourceRows(40000, 30000), OutputTable("CHECK (Code <> 'K30000')")},
         [](TrialRun&) {},
         "Record could not be inserted!",
         1,
         Codes(1, 29999),
         "CHECK constraint failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TrialRun run({});
        for (const auto& sql : c.statements) run.Db().Exec(sql);
        run.EarlierRunSucceeded();
        c.change(run);
        ScopedRecordingUserInterface ui;
        EXPECT_FALSE(run());
        EXPECT_EQ(run.Status(), "FAILURE");
        EXPECT_EQ(run.Log(), c.log);
        EXPECT_EQ(ui->pointerChanges, (std::vector<bool>{true, false}));
        EXPECT_EQ(ui->messages.size(), c.boxes);
        for (const auto& box : ui->messages) {
            EXPECT_EQ(box.caption, "Levelizer");
            EXPECT_EQ(box.icon, MessageIcon::Critical);
            EXPECT_THAT(box.text, ::testing::HasSubstr(c.inBox));
        }
        if (!c.statements.empty() && c.statements.back().starts_with("CREATE TABLE Dst")) {
            EXPECT_EQ(run.Rows("Code"), c.rows);
        }
    }
}

// Errors the run does not catch reach the caller; the status file says "FAILURE" all the same,
// the log stays empty, and the pointer is put back.
TEST(RunConversion, UncaughtErrorsLeaveFailureAndAnEmptyLog) {
    struct Case {
        const char* what;
        std::vector<std::string> statements;
        void (*change)(TrialRun&);
        ErrorNumber error;
    } cases[] = {
        {"a depth whose cell count overflows",
         {},
         [](TrialRun& r) { r.LevelCount = 10922; },
         Error::kOverflow},
        {"a very negative depth", {}, [](TrialRun& r) { r.LevelCount = -11001; }, Error::kOverflow},
        // The database is missing: the depth is refused before any database work.
        {"a depth setting of 0",
         {},
         [](TrialRun& r) {
             r.LevelCount = 0;
             r.Database += ".missing";
         },
         Error::kInvalidArgument},
        {"a depth setting of -1",
         {},
         [](TrialRun& r) { r.LevelCount = -1; },
         Error::kInvalidArgument},
        {"a child key twice, letter case ignored",
         {kSource[0], "INSERT INTO Src VALUES ('A', NULL), ('a', 'B')", OutputTable()},
         [](TrialRun&) {},
         Error::kDuplicateKey},
        // Far into a long source, with the reading ahead of the entering: the first fault in
        // row order is the one reported, whether it is a row that cannot be read or one that
        // cannot be entered.
        {"a child key twice, before a null key",
         {kSource[0], SourceRowsWithFaults(40000, 20000, 30000), OutputTable()},
         [](TrialRun&) {},
         Error::kDuplicateKey},
        {"a null key, before a child key twice",
         {kSource[0], SourceRowsWithFaults(40000, 30000, 20000), OutputTable()},
         [](TrialRun&) {},
         Error::kInvalidUseOfNull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TrialRun run({});
        for (const auto& sql : c.statements) run.Db().Exec(sql);
        run.EarlierRunSucceeded();
        c.change(run);
        ScopedRecordingUserInterface ui;
        ExpectError(c.error, run);
        EXPECT_EQ(run.Status(), "FAILURE");
        EXPECT_EQ(run.Log(), "");
        EXPECT_EQ(ui->pointerChanges, (std::vector<bool>{true, false}));
    }
}

TEST(RunConversion, LargestDepthIsAccepted) {
    TrialRun run({});
    run.LevelCount = 10921;
    run.Database += ".missing";
    ScopedRecordingUserInterface ui;
    // Past the depth checks, the run reaches the database.
    EXPECT_FALSE(run());
    EXPECT_EQ(run.Log(), "The connection to the database could not be established");
}

TEST(RunConversion, StatusFileThatCannotBeWrittenStopsTheRunFirst) {
    TrialRun run({kSource[0], kSource[1], OutputTable()});
    run.StatusFile = "";
    ScopedRecordingUserInterface ui;
    ExpectError(Error::kFileAccess, run);
    EXPECT_EQ(ui->pointerChanges, (std::vector<bool>{true, false}));
    EXPECT_TRUE(run.Rows().empty());
}

TEST(RunConversion, SourceWhoseRowsAllNameThemselvesSucceedsWithoutRows) {
    TrialRun run({kSource[0], "INSERT INTO Src VALUES ('A', 'A'), ('B', 'B')", OutputTable()});
    ScopedRecordingUserInterface ui;
    EXPECT_TRUE(run());
    EXPECT_EQ(run.Status(), "SUCCESS");
    EXPECT_EQ(run.Log(), "Levelizer run was successful");
    EXPECT_TRUE(run.Rows().empty());
}

TEST(RunConversion, EachRunShowsOnlyItsOwnOutcome) {
    TrialRun run({kSource[0], kSource[1], OutputTable()});
    ScopedRecordingUserInterface ui;
    const std::string database = run.Database;
    run.Database += ".missing";
    EXPECT_FALSE(run());
    run.Database = database;
    EXPECT_TRUE(run());
    EXPECT_EQ(run.Status(), "SUCCESS");
    EXPECT_EQ(run.Log(), "Levelizer run was successful");
    run.InputTable = "Nowhere";
    EXPECT_ANY_THROW(run());
    EXPECT_EQ(run.Status(), "FAILURE");
    EXPECT_EQ(run.Log(), "");
}

TEST(RunConversion, PasswordStandsInNeitherFile) {
    TrialRun run({kSource[0], kSource[1], OutputTable()});
    run.Trusted = false;
    run.UserName = "reader";
    run.Password = "Secret-Pa55";
    ScopedRecordingUserInterface ui;
    EXPECT_FALSE(run());
    EXPECT_EQ(run.Log(), "The connection to the database could not be established");
    EXPECT_EQ(run.Status(), "FAILURE");
    for (const auto& box : ui->messages) EXPECT_EQ(box.text.find("Secret-Pa55"), std::string::npos);
}

// A pseudo-terminal is a POSIX thing; on Windows a console stands in its place.
#ifndef _WIN32

// Progress is for a person at a terminal: stderr is put on a pseudo-terminal for the run.
class TerminalOnStderr {
public:
    TerminalOnStderr() {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("no pseudo-terminal");
        saved_ = dup(STDERR_FILENO);
        dup2(slave_, STDERR_FILENO);
    }
    ~TerminalOnStderr() {
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        close(slave_);
        close(master_);
    }
    TerminalOnStderr(const TerminalOnStderr&) = delete;
    TerminalOnStderr& operator=(const TerminalOnStderr&) = delete;

private:
    int master_ = -1, slave_ = -1, saved_ = -1;
};

class SummaryRecorder : public RecordingUserInterface {
public:
    void EndProgress(const std::string& summary) override { summaries.push_back(summary); }
    std::vector<std::string> summaries;
};

// Installs a SummaryRecorder for the scope.
class ScopedSummaryRecorder {
public:
    ScopedSummaryRecorder() {
        auto ui = std::make_unique<SummaryRecorder>();
        recorder_ = ui.get();
        previous_ = InstallUserInterface(std::move(ui));
    }
    ~ScopedSummaryRecorder() { InstallUserInterface(std::move(previous_)); }
    SummaryRecorder* operator->() { return recorder_; }

private:
    SummaryRecorder* recorder_;
    std::unique_ptr<UserInterface> previous_;
};

// Another process's lock keeps the run waiting: its progress line says so, with the file and
// how long it will wait, and goes back to the phase once the lock is gone.
TEST(RunConversion, OnATerminalAWaitForALockIsShownUntilTheLockGoes) {
    TrialRun run({kSource[0], kSource[1], OutputTable()});
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open_v2(run.Db().Path().c_str(), &holder, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread letGo([holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(holder);
    });
    ScopedRecordingUserInterface ui;
    bool succeeded;
    {
        TerminalOnStderr terminal;
        succeeded = run();
    }
    letGo.join();
    EXPECT_TRUE(succeeded);
    const std::vector<std::string>& lines = ui->progress;
    const auto note = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("waiting for a lock") != std::string::npos;
    });
    ASSERT_NE(note, lines.end()) << "the wait was not shown";
    EXPECT_EQ(*note, "Levelizer: writing rows: waiting for a lock on the SQLite database file '" +
                         run.Db().Path() + "', held by another process: 1 s of at most 20 s");
    EXPECT_THAT(std::vector<std::string>(note, lines.end()),
                ::testing::Contains("Levelizer: writing rows"))
        << "the note stayed after the wait";
    EXPECT_EQ(run.Rows().size(), 2u);
}

TEST(RunConversion, OnATerminalShowsItsPhasesAndASummary) {
    TrialRun run({kSource[0],
                  "INSERT INTO Src VALUES ('A', NULL), ('B', 'A'), ('C', 'B'),"
                  " ('D', 'X'), ('E', 'X'), ('F', 'G'), ('G', 'F')",
                  OutputTable()});
    ScopedSummaryRecorder ui;
    bool succeeded;
    {
        TerminalOnStderr terminal;
        succeeded = run();
    }
    EXPECT_TRUE(succeeded);
    EXPECT_THAT(ui->progress, ::testing::IsSupersetOf({"Levelizer: connecting to the database",
                                                       "Levelizer: reading the source",
                                                       "Levelizer: writing rows"}));
    // The summary with the depth and its chart (whose bars depend on the terminal), then the
    // problem records it counts.
    ASSERT_EQ(ui->summaries.size(), 1u);
    const std::string& summary = ui->summaries[0];
    EXPECT_THAT(summary, ::testing::StartsWith(
                             "Levelizer: 7 records read, 3 rows written, 2 walks cut at the step "
                             "limit, 1 parent that is the child of no record\n"
                             "Depth: 3 levels deep, within the 4 levels.\n"
                             "Records per level, all within /l 4:\n"));
    EXPECT_THAT(summary,
                ::testing::EndsWith(
                    "\nParents that are the child of no record, with the records under each:\n"
                    "  X: 2 records under it\n"
                    "Walks cut at the step limit, with the loop or chain each ran through:\n"
                    "  F (parent G): the loop F > G > F, 2 records affected\n"
                    "  G (parent F): the loop G > F > G, 2 records affected\n"
                    "All of them as CSV: empty the output table, then run again with "
                    "LEVELIZER_PROBLEMS_CSV=file (see man levelizer)."));
}

// A run adds to the output table: a second run of the same source says that the rows of the
// first are still there, beside its own.
TEST(RunConversion, OnATerminalARerunSaysTheTableAlreadyHeldRows) {
    TrialRun run({kSource[0], "INSERT INTO Src VALUES ('A', NULL)", OutputTable()});
    ScopedSummaryRecorder ui;
    {
        TerminalOnStderr terminal;
        EXPECT_TRUE(run());
        EXPECT_TRUE(run());
        EXPECT_TRUE(run());
    }
    ASSERT_EQ(ui->summaries.size(), 3u);
    const std::string kFirstLine =
        "Levelizer: 1 record read, 1 row written, 0 walks cut at the step limit, 0 parents that "
        "are the child of no record\n";
    EXPECT_THAT(ui->summaries[0], ::testing::StartsWith(kFirstLine + "Depth: "));
    EXPECT_THAT(ui->summaries[1],
                ::testing::StartsWith(kFirstLine +
                                      "Note: the output table held 1 row before this run; it was "
                                      "kept.\nDepth: "));
    EXPECT_THAT(ui->summaries[2],
                ::testing::StartsWith(kFirstLine +
                                      "Note: the output table held 2 rows before this run; they "
                                      "were kept.\nDepth: "));
    EXPECT_EQ(run.Rows().size(), 3u);
}

TEST(RunConversion, AwayFromATerminalShowsNoProgress) {
    TrialRun run({kSource[0], kSource[1], OutputTable()});
    ScopedSummaryRecorder ui;
    const bool isTerminal = IsTerminal(stderr);
    EXPECT_TRUE(run());
    if (!isTerminal) {
        EXPECT_TRUE(ui->progress.empty());
        EXPECT_TRUE(ui->summaries.empty());
    }
}

#endif  // _WIN32

}  // namespace
}  // namespace levelizer
