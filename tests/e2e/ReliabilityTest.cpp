// Faults around a run of the real binary: the database held by another connection, a file that
// cannot be written, a full disk, the process killed while it writes, a status file that cannot
// be written, and tables that do not fit the settings. Afterwards the run has reported failure
// (status "FAILURE", exit status 1, the database's own message on stderr), what was committed
// before stays, and the database passes its integrity check.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "BinaryRun.h"

namespace levelizer::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// The rows of a batch that the SQLite backend commits together.
constexpr long kBatch = 5000;

// The address space of a process that has started and waits for the database, in bytes.
long AddressSpaceOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7)) * 1024;
    return 0;
}

class Reliability : public BinaryRun {
protected:
    // What the program needs before it reads a row, in bytes: measured while a run waits for
    // the lock on the database, then ended.
    long AddressSpaceBeforeReading() {
        SqliteHolder holder(db_.Path());
        holder.Exec("BEGIN EXCLUSIVE");
        BackgroundProcess waiting(Start());
        std::this_thread::sleep_for(500ms);
        const long started = AddressSpaceOf(waiting.Pid());
        waiting.Signal(SIGKILL);
        waiting.Wait(10s);
        holder.Exec("COMMIT");
        return started;
    }
    // Src with `records` records K1, K2, ..., each the child of the record whose number is
    // its own divided by `childrenEach` (K0, no record, above the first).
    void GeneratedSource(long records, int childrenEach) {
        Exec("CREATE TABLE Src (Code VARCHAR(30), ParentCode VARCHAR(30))");
        Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
             std::to_string(records) + ") INSERT INTO Src SELECT 'K' || i, 'K' || (i / " +
             std::to_string(childrenEach) + ") FROM n");
    }
    // The folder and the database file open to a user without rights of its own.
    void OpenFolderToEveryone() {
        fs::permissions(Folder(), fs::perms::all);
        fs::permissions(db_.File(), fs::perms::owner_read | fs::perms::owner_write |
                                        fs::perms::group_read | fs::perms::others_read |
                                        fs::perms::group_write | fs::perms::others_write);
    }
    static ProcessLimits AsNobody() {
        ProcessLimits limits;
        limits.user = kNobody;
        limits.group = kNoGroup;
        return limits;
    }
};

TEST_F(Reliability, ALockHeldForTwoSecondsIsWaitedFor) {
    FlatSource(3);
    Exec(OutputTable(3));
    SqliteHolder holder(db_.Path());
    holder.Exec("BEGIN EXCLUSIVE");

    BackgroundProcess process(Start());
    std::this_thread::sleep_for(2s);
    // Without the wait the run would have failed at once on the locked file.
    EXPECT_TRUE(process.Running()) << "the run did not wait for the lock";
    holder.Exec("COMMIT");

    ExpectSuccess(Finish(process));
    EXPECT_EQ(Count(), 3);
}

TEST_F(Reliability, AReadOnlyDatabaseFailsAtTheFirstRowAndStaysIntact) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
    FlatSource(3);
    Exec(OutputTable(3));
    OpenFolderToEveryone();
    fs::permissions(db_.File(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    ProcessOutcome outcome = Run({}, AsNobody());
    ExpectFailure(outcome, "Record could not be inserted!");
    EXPECT_TRUE(Contains(outcome.err, "readonly database")) << outcome.err;
    EXPECT_EQ(Count(), 0);
}

// A file that may not grow fails its writes as a full disk does.
TEST_F(Reliability, AFullDiskEndsTheRunAndKeepsTheCommittedBatches) {
    const long rows = 6 * kBatch;
    FlatSource(rows);
    Exec(OutputTable(3));
    const long size = static_cast<long>(fs::file_size(db_.File()));

    ProcessLimits limits;
    limits.fileSizeLimit = size + 400 * 1024;  // room for a few batches, not for all
    ProcessOutcome outcome = Run({}, limits);

    ExpectFailure(outcome, "Record could not be inserted!");
    EXPECT_FALSE(outcome.err.empty());
    const long written = Count();
    EXPECT_GT(written, 0) << "no batch was committed before the disk filled up";
    EXPECT_LT(written, rows);
}

TEST_F(Reliability, AKillInTheMiddleOfTheWriteLeavesFailureAndTheNextRunWorks) {
    const long rows = 40 * kBatch;
    FlatSource(rows);
    Exec(OutputTable(3));

    BackgroundProcess process(Start());
    // Stop the run as soon as its first batch is committed, make sure it is mid-way, then kill.
    // Once stopped it may hold the file locked in the middle of a commit, so the file is looked
    // at again only after the kill.
    long seen = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (process.Running() && std::chrono::steady_clock::now() < deadline) {
        seen = Count();
        if (seen > 0) break;
        std::this_thread::sleep_for(1ms);
    }
    process.Signal(SIGSTOP);
    ASSERT_TRUE(process.Running()) << "the run ended before it could be killed";
    ASSERT_GT(seen, 0) << "no batch was committed in time";
    ASSERT_LT(seen, rows) << "the run had written everything";
    process.Signal(SIGKILL);
    ProcessOutcome killed = process.Wait(10s);
    EXPECT_EQ(killed.signal, SIGKILL);

    EXPECT_EQ(Status(), "FAILURE");
    EXPECT_EQ(IntegrityCheck(), "ok");
    // A transaction is kept whole or not at all, also when the process dies inside it.
    const long kept = Count();
    EXPECT_EQ(kept % kBatch, 0) << "a batch was kept in part";

    ExpectSuccess(Run());
    EXPECT_EQ(Count(), kept + rows);
    EXPECT_EQ(IntegrityCheck(), "ok");
}

// Memory that runs out while the source is read: a failure that says so, in which phase and
// after how many records, and the database as it was.
TEST_F(Reliability, MemoryThatRunsOutIsReportedWithThePhaseAndTheRecordsRead) {
#if defined(__SANITIZE_ADDRESS__) || defined(LEVELIZER_SANITIZED)
    GTEST_SKIP() << "AddressSanitizer needs far more address space than any limit here";
#endif
    const long records = 300000;
    GeneratedSource(records, 2);
    Exec(OutputTable(3));
    const long started = AddressSpaceBeforeReading();
    ASSERT_GT(started, 0);

    // Room for a fraction of the records only.
    ProcessLimits limits;
    limits.addressSpaceLimit = started + 16L * 1024 * 1024;
    ProcessOutcome outcome = Run({}, limits);
    ExpectFailure(outcome, "");
    EXPECT_TRUE(Contains(outcome.err,
                         "Run-time error 7 (Out of memory): memory ran out while "
                         "reading the source, after "))
        << outcome.err;
    EXPECT_FALSE(Contains(outcome.err, "bad_alloc")) << outcome.err;
    EXPECT_EQ(Count(), 0);
}

// A run reads, links and balances on threads of its own; where none can be had (each asks for
// a stack as large as the stack limit, here more than the address space leaves) it does the
// same work on its one thread: the same rows, and a success.
TEST_F(Reliability, ARunWithoutThreadsWritesTheSameRows) {
#if defined(__SANITIZE_ADDRESS__) || defined(LEVELIZER_SANITIZED)
    GTEST_SKIP() << "the sanitizers need far more address space than any limit here";
#endif
    // Enough records for the links to be shared out among threads as well.
    const long records = 150000;
    GeneratedSource(records, 3);
    Exec(OutputTable(3));
    ExpectSuccess(Run({{"/n", "True"}}));
    Exec("ALTER TABLE Dst RENAME TO Threaded");
    Exec(OutputTable(3));

    const long started = AddressSpaceBeforeReading();
    ASSERT_GT(started, 0);
    ProcessLimits limits;
    limits.stackLimit = 1024L * 1024 * 1024;
    limits.addressSpaceLimit = started + 512L * 1024 * 1024;
    ExpectSuccess(Run({{"/n", "True"}}, limits));
    EXPECT_EQ(Count(), records);
    const std::string rows =
        "SELECT group_concat(Code || '|' || ParentCode || '|' || Level_1 || Prefix_1 || Level_2 "
        "|| Prefix_2 || Child_Prefix, ';') FROM (SELECT * FROM ";
    EXPECT_EQ(db_.QueryText(rows + "Dst ORDER BY rowid)"),
              db_.QueryText(rows + "Threaded ORDER BY rowid)"));
}

// The status file is the first thing a run writes; when it cannot be written nothing else is.
TEST_F(Reliability, AStatusFileThatCannotBeWrittenStopsWithAClearError) {
    FlatSource(3);
    Exec(OutputTable(3));
    fs::create_directory(Folder() + "/TRVL42.txt");
    fs::create_directory(Folder() + "/locked");
    fs::permissions(Folder() + "/locked", fs::perms::owner_read | fs::perms::owner_exec |
                                              fs::perms::group_read | fs::perms::group_exec |
                                              fs::perms::others_read | fs::perms::others_exec);
    OpenFolderToEveryone();

    struct Case {
        const char* what;
        std::string status;  // the value of /N
        bool asNobody;
    } cases[] = {
        {"a folder that does not exist", Folder() + "/missing/@42", false},
        {"a status path that is a folder", Folder() + "/@42", false},
        {"a folder that may not be written", Folder() + "/locked/@42", true},
    };
    for (const Case& c : cases) {
        if (c.asNobody && geteuid() != 0) continue;  // root alone can start another user
        ProcessOutcome outcome = Run({{"/N", c.status}}, c.asNobody ? AsNobody() : ProcessLimits{});
        EXPECT_EQ(outcome.exitCode, 1) << c.what;
        EXPECT_TRUE(Contains(outcome.err, "TRVL42.txt")) << c.what << ": " << outcome.err;
        EXPECT_FALSE(fs::exists(Folder() + "/TRVL42.log")) << c.what;
        EXPECT_EQ(Count(), 0) << c.what;
    }
}

// Tables that do not fit the settings end the run as its rules say, with SQLite's own words
// on stderr (the console form of the message box): a source that cannot be read is an error
// the run does not catch (empty log), an insert command that cannot be prepared leaves the log
// empty too, and a refused row leaves the record message.
TEST_F(Reliability, TablesThatDoNotFitTheSettingsEndTheRunWithTheDatabasesMessage) {
    struct Case {
        const char* what;
        std::vector<std::string> setup;
        const char* log;
        const char* message;
    } cases[] = {
        {"missing input table", {OutputTable(3)}, "", "no such table: Src"},
        {"missing output table",
         {"CREATE TABLE Src (Code VARCHAR(30), ParentCode VARCHAR(30))",
          "INSERT INTO Src VALUES ('A', NULL)"},
         "",
         "no such table: Dst"},
        {"output table without Prefix_2",
         {"CREATE TABLE Src (Code VARCHAR(30), ParentCode VARCHAR(30))",
          "INSERT INTO Src VALUES ('A', NULL)",
          "CREATE TABLE Dst (Code VARCHAR(30), ParentCode VARCHAR(30), Level_1 VARCHAR(30),"
          " Prefix_1 CHAR(1), Level_2 VARCHAR(30), Child_Prefix CHAR(1))"},
         "",
         "no column named Prefix_2"},
        {"output key columns of a type that refuses text",
         {"CREATE TABLE Src (Code VARCHAR(30), ParentCode VARCHAR(30))",
          "INSERT INTO Src VALUES ('A', NULL)",
          "CREATE TABLE Dst (Code INTEGER, ParentCode INTEGER, Level_1 INTEGER, Prefix_1 TEXT,"
          " Level_2 INTEGER, Prefix_2 TEXT, Child_Prefix TEXT) STRICT"},
         "Record could not be inserted!",
         "cannot store TEXT value in INTEGER column Dst.Code"},
    };
    for (const Case& c : cases) {
        Exec("DROP TABLE IF EXISTS Src");
        Exec("DROP TABLE IF EXISTS Dst");
        for (const auto& sql : c.setup) Exec(sql);
        ProcessOutcome outcome = Run();
        SCOPED_TRACE(c.what);
        ExpectFailure(outcome, c.log);
        EXPECT_TRUE(Contains(outcome.err, c.message)) << outcome.err;
    }
}

// A column without a strict type takes whatever SQLite's affinity makes of the text, as the
// backend binds every value as text: the run succeeds and the keys stay as they were.
TEST_F(Reliability, OutputColumnsOfAnotherTypeTakeTheKeysAsTheirAffinityDoes) {
    Exec("CREATE TABLE Src (Code VARCHAR(30), ParentCode VARCHAR(30))");
    Exec("INSERT INTO Src VALUES ('A', NULL), ('7', 'A')");
    Exec(OutputTable(2, "INTEGER"));
    ExpectSuccess(Run({{"/l", "2"}}));
    EXPECT_EQ(db_.Query("SELECT Code, typeof(Code), Level_1 FROM Dst ORDER BY rowid"),
              (Rows{{"7", "integer", "A"}}));
}

// An input table without a column that the settings name must fail the source query. SQLite
// can take a double-quoted name that matches no column for a string literal; were that rule on,
// every record would get the parent "ParentCode" and the run would report success with rows
// that the source never held.
TEST_F(Reliability, AnInputTableWithoutTheParentColumnFailsTheSourceQuery) {
    Exec("CREATE TABLE Src (Code VARCHAR(30), Parent VARCHAR(30))");
    Exec("INSERT INTO Src VALUES ('A', NULL), ('B', 'A')");
    Exec(OutputTable(3));
    ProcessOutcome outcome = Run();
    ExpectFailure(outcome, "");
    EXPECT_TRUE(Contains(outcome.err, "no such column: ParentCode")) << outcome.err;
    EXPECT_EQ(Count(), 0);
}

}  // namespace
}  // namespace levelizer::e2e
