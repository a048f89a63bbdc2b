// What a neighbour can put in the way of the two files the host reads, and what the host's own
// process set-up can do to the program: links, pipes and second names at the status and log
// paths, a second run on the same files, standard streams that are closed or lead nowhere.
// The real binary on a SQLite file; each file must always hold one whole message of one run,
// and nothing the program writes may land anywhere but in those two files.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "BinaryRun.h"

extern char** environ;

namespace levelizer::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kNoConnection = "The connection to the database could not be established";

class HostFiles : public BinaryRun {
protected:
    void SetUp() override {
        FlatSource(3);
        Exec(OutputTable(3));
    }
    std::string StatusPath() const { return Folder() + "/TRVL42.txt"; }
    std::string LogPath() const { return Folder() + "/TRVL42.log"; }
    void EarlierRunSucceeded() const {
        Put(StatusPath(), "SUCCESS");
        Put(LogPath(), "Levelizer run was successful");
    }
    static void Put(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // How the standard streams of a start are set up.
    enum class Streams { AllClosed, StderrToAPipeWithoutReader };

    // Starts the binary with the streams as given (the fixture's start cannot close them) and
    // waits for it; exit status, or 128 + the signal that ended it. Paths are absolute, so the
    // working folder does not matter.
    int RunWith(Streams streams, const Switches& changes) const {
        std::vector<std::string> arguments = {LEVELIZER_BINARY};
        for (const auto& [name, value] : WithChanges(changes, Folder())) {
            arguments.push_back(name);
            arguments.push_back(value == "hierarchy.db" ? db_.Path() : value);
        }
        std::vector<char*> argv;
        for (auto& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The console form: no display to find.
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool removed = false;
            for (const auto& [name, value] : ConsoleEnvironment())
                if (entry.rfind(name + "=", 0) == 0) removed = true;
            if (!removed) envp.push_back(*e);
        }
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int pipeEnds[2] = {-1, -1};
        if (streams == Streams::AllClosed) {
            for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addclose(&actions, fd);
        } else {
            if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
            close(pipeEnds[0]);  // the reader has gone before the program writes a byte
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
            posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
        }
        // The program must defend itself; a caller's ignored SIGPIPE would hide the fault.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        pid_t pid = -1;
        const int spawned =
            posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (pipeEnds[1] >= 0) close(pipeEnds[1]);
        if (spawned != 0) throw std::runtime_error("posix_spawn failed");

        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "the program hung";
                return -1;
            }
            std::this_thread::sleep_for(5ms);
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

// A link or a second name at either path must not carry the write to what it names, a pipe
// must not hold the run up, and either one ends the run as a file that cannot be written does.
TEST_F(HostFiles, LinksPipesAndSecondNamesAtEitherPathAreRefused) {
    const std::string other = Folder() + "/other.txt";
    struct Case {
        const char* what;
        bool atLog;  // else at the status file
        enum { Link, DanglingLink, LinkToTheDatabase, HardLink, Pipe } kind;
    } cases[] = {
        {"a link at the status file", false, Case::Link},
        {"a dangling link at the status file", false, Case::DanglingLink},
        {"a second name of another file at the status file", false, Case::HardLink},
        {"a pipe at the status file", false, Case::Pipe},
        {"a link to the database at the log", true, Case::LinkToTheDatabase},
        {"a dangling link at the log", true, Case::DanglingLink},
        {"a second name of another file at the log", true, Case::HardLink},
        {"a pipe at the log", true, Case::Pipe},
    };
    const std::string rowsBefore = db_.QueryText("SELECT count(*) FROM Src");
    for (const auto& c : cases) {
        fs::remove(StatusPath());
        fs::remove(LogPath());
        Put(other, "another file");
        const std::string path = c.atLog ? LogPath() : StatusPath();
        switch (c.kind) {
            case Case::Link:
                fs::create_symlink(other, path);
                break;
            case Case::DanglingLink:
                fs::create_symlink(Folder() + "/made.txt", path);
                break;
            case Case::LinkToTheDatabase:
                fs::create_symlink(db_.Path(), path);
                break;
            case Case::HardLink:
                fs::create_hard_link(other, path);
                break;
            case Case::Pipe:
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
                break;
        }
        BackgroundProcess process(Start());
        ProcessOutcome outcome = process.Wait(20s);
        EXPECT_FALSE(outcome.timedOut) << c.what << ": the run hung";
        EXPECT_TRUE(outcome.Exited(1)) << c.what << ": " << outcome.err;
        EXPECT_TRUE(Contains(outcome.err, path)) << c.what << ": " << outcome.err;
        EXPECT_EQ(ReadFileBytes(other), "another file") << c.what;
        EXPECT_FALSE(fs::exists(Folder() + "/made.txt")) << c.what;
        EXPECT_EQ(IntegrityCheck(), "ok") << c.what;
        EXPECT_EQ(db_.QueryText("SELECT count(*) FROM Src"), rowsBefore) << c.what;
        EXPECT_EQ(Count(), 0) << c.what;
        // A refused log still leaves the status file at FAILURE.
        if (c.atLog) {
            EXPECT_EQ(Status(), "FAILURE") << c.what;
        }
        // Nothing of ours is left in the folder besides the two names.
        for (const auto& entry : fs::directory_iterator(Folder()))
            EXPECT_NE(entry.path().filename().string().rfind(".TRVL42", 0), 0u)
                << c.what << ": " << entry.path();
    }
}

// The host's own files, made by an earlier run, are replaced as before, permissions kept.
TEST_F(HostFiles, TheHostsOwnFilesAreReplacedAsBefore) {
    EarlierRunSucceeded();
    fs::permissions(StatusPath(), fs::perms::owner_read | fs::perms::owner_write);
    ExpectSuccess(Run());
    EXPECT_EQ(fs::status(StatusPath()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::hard_link_count(StatusPath()), 1u);
}

// A second run on the same status files while the first is under way: each file holds one
// whole message, the last writer's, never bytes of both.
TEST_F(HostFiles, TwoRunsOnOneStatusFileNeverMixTheirMessages) {
    SqliteHolder holder(db_.Path());
    holder.Exec("BEGIN EXCLUSIVE");
    BackgroundProcess first(Start());
    // The first run has begun once its status file says so; it then waits for the lock.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (Status() != "FAILURE" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(Status(), "FAILURE");

    ProcessOutcome second = Run({{"/D", "missing.db"}});
    EXPECT_TRUE(second.Exited(1)) << second.err;
    EXPECT_EQ(Log(), kNoConnection);
    holder.Exec("COMMIT");
    ExpectSuccess(Finish(first));
}

// Wherever FAILURE is written, no earlier run's message stays beside it.
TEST_F(HostFiles, SettingsThatCannotBeReadLeaveFailureAndAnEmptyLog) {
    const Switches cases[] = {{{"/l", "three"}}, {{"/n", "perhaps"}}, {{"/T", "maybe"}}};
    for (const auto& change : cases) {
        EarlierRunSucceeded();
        ProcessOutcome outcome = Run(change);
        EXPECT_TRUE(outcome.Exited(1)) << change[0].first;
        EXPECT_EQ(Status(), "FAILURE") << change[0].first;
        EXPECT_EQ(Log(), "") << change[0].first;
    }
}

// Started with stdin, stdout and stderr closed, the log must not become stderr and take the
// connection diagnostics as a second line.
TEST_F(HostFiles, ClosedStandardStreamsStayOutOfTheLog) {
    EXPECT_EQ(RunWith(Streams::AllClosed, {{"/D", Folder() + "/missing.db"}}), 1);
    EXPECT_EQ(Status(), "FAILURE");
    EXPECT_EQ(Log(), kNoConnection);
    EXPECT_EQ(RunWith(Streams::AllClosed, {}), 0);
    EXPECT_EQ(Status(), "SUCCESS");
    EXPECT_EQ(Log(), "Levelizer run was successful");
}

// The wrong-argument message goes to a stderr whose reader has gone: the run still ends by
// itself, and an earlier run's SUCCESS does not stand for this failed one.
TEST_F(HostFiles, AStderrWithoutReaderNeitherEndsTheRunNorLeavesAStaleSuccess) {
    EarlierRunSucceeded();
    EXPECT_EQ(
        RunWith(Streams::StderrToAPipeWithoutReader, {{"/x", "y"}, {"/D", Folder() + "/none.db"}}),
        1);
    EXPECT_EQ(Status(), "FAILURE");
    EXPECT_EQ(Log(), kNoConnection);
    EXPECT_EQ(RunWith(Streams::StderrToAPipeWithoutReader, {}), 0);
    EXPECT_EQ(Status(), "SUCCESS");
}

}  // namespace
}  // namespace levelizer::e2e
