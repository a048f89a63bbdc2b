// Runs of the real binary that another process's lock or the file's rights hold up: each ends
// as FAILURE with exit status 1 and the log the host expects, within the lock limit (set short
// through the environment) plus a margin, and stderr says what held the run, whose lock it is
// and what to do.

#ifndef _WIN32
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>

#include "BinaryRun.h"

namespace levelizer::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class WaitsAndRefusals : public BinaryRun {
protected:
    ProcessStart StartWith(const std::string& variable, const std::string& value) const {
        ProcessStart start = Start();
        start.environment[variable] = value;
        return start;
    }
};

TEST_F(WaitsAndRefusals, ALockHeldPastTheLimitEndsTheRunNamingTheFileAndItsHolder) {
    FlatSource(3);
    Exec(OutputTable(3));
    struct Case {
        const char* lock;
        const char* log;  // where the run stops: opening the file, or its first row
    } cases[] = {
        {"BEGIN EXCLUSIVE", "The connection to the database could not be established"},
        {"BEGIN IMMEDIATE", "Record could not be inserted!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lock);
        SqliteHolder holder(db_.Path());
        holder.Exec(c.lock);
        const auto start = Clock::now();
        BackgroundProcess run(StartWith("LEVELIZER_LOCK_TIMEOUT", "1"));
        const ProcessOutcome outcome = Finish(run);
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        holder.Exec("ROLLBACK");

        ExpectFailure(outcome, c.log);
        EXPECT_GE(took, 0.9);
        EXPECT_LT(took, 1 + 5.0);
#ifndef _WIN32
        // This test program holds the lock, which the system names for the run (Windows does
        // not tell).
        EXPECT_TRUE(Contains(outcome.err, "process " + std::to_string(getpid()) + " ("))
            << outcome.err;
#endif
        EXPECT_TRUE(Contains(outcome.err,
                             "holds a lock on the SQLite database file 'hierarchy.db'; "
                             "the run waited 1 s for it (LEVELIZER_LOCK_TIMEOUT). "
                             "End or commit that process's transaction"))
            << outcome.err;
        EXPECT_TRUE(Contains(outcome.err, "database is locked")) << outcome.err;
        EXPECT_EQ(Count(), 0);
    }
}

#ifndef _WIN32
// A file this account may not write, or a folder that cannot hold the journal beside it: the
// run reads the source and fails at the first row, as before, and says which of the two it is.
// Another user is POSIX by nature.
TEST_F(WaitsAndRefusals, AReadOnlyFileOrFolderIsNamedAsSuch) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
    FlatSource(3);
    Exec(OutputTable(3));
    const fs::perms readable =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms enterable =
        readable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    struct Case {
        const char* what;
        fs::perms folder;
        fs::perms file;
        std::vector<std::string> said;
    } cases[] = {
        {"a read-only file",
         fs::perms::all,
         readable,
         {"the table 'Dst' could not be written: the SQLite database file 'hierarchy.db' is "
          "read-only for this account. Give the account write access to the file, or run on a "
          "copy it may write"}},
        {"a read-only folder",
         enterable,
         fs::perms::all,
         {"the table 'Dst' could not be written: the folder '/",
          "' of the SQLite database file 'hierarchy.db' is read-only for this account, so it "
          "cannot hold the journal that SQLite keeps beside the file while it is written. Give "
          "the account write access to the folder"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::permissions(db_.File(), c.file);
        // The status file and the log stand ready: the run may still write them.
        for (const char* name : {"/TRVL42.txt", "/TRVL42.log"}) {
            std::ofstream(Folder() + name).flush();
            fs::permissions(Folder() + name, fs::perms::all);
        }
        fs::permissions(Folder(), c.folder);
        ProcessLimits nobody;
        nobody.user = 65534;
        nobody.group = 65534;
        const ProcessOutcome outcome = Run({}, nobody);
        fs::permissions(Folder(), fs::perms::all);
        ExpectFailure(outcome, "Record could not be inserted!");
        for (const std::string& part : c.said)
            EXPECT_TRUE(Contains(outcome.err, part)) << outcome.err;
        EXPECT_EQ(Count(), 0);
    }
}

#endif  // _WIN32

TEST_F(WaitsAndRefusals, ALimitThatIsNoNumberOfSecondsGivesNoConnectionAndSaysWhy) {
    FlatSource(3);
    Exec(OutputTable(3));
    const ProcessOutcome outcome = RunProcess(StartWith("LEVELIZER_WRITE_TIMEOUT", "2 minutes"));
    ExpectFailure(outcome, "The connection to the database could not be established");
    EXPECT_TRUE(Contains(outcome.err,
                         "LEVELIZER_WRITE_TIMEOUT is '2 minutes': give a whole number "
                         "of seconds from 1 to 86400"))
        << outcome.err;
}

}  // namespace
}  // namespace levelizer::e2e
