/*
 * Starts a program that runs beside the test, and lets the test poll it, signal it or wait for its
 * end under a time limit. The constructor forks, and the child sets up its files, folder, limits
 * and account before exec. Output goes to two files in outputs_, so the child never blocks on a
 * reader and Wait() can collect the text once it has ended. pid_, status_ and reaped_ are shared
 * by the methods: once reaped_ is set, the pid may belong to another process and must not be
 * signalled.
 */
#include "e2e/BackgroundProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace levelizer::e2e {

namespace {

// The pointers lead into the strings' own buffers, so the vector must outlive them unchanged.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> MergedEnvironment(
    const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // Changed names are left out here and the new values added below, so no variable appears
        // twice; one set to nullopt is simply not added again.
        if (changes.count(entry.substr(0, entry.find('='))) == 0) result.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (value) result.push_back(name + "=" + *value);
    return result;
}

}  // namespace

BackgroundProcess::BackgroundProcess(const ProcessStart& start, const ProcessLimits& limits) {
    // Everything is prepared before fork; the child only makes async-signal-safe calls.
    std::vector<std::string> argStrings{start.program};
    argStrings.insert(argStrings.end(), start.arguments.begin(), start.arguments.end());
    std::vector<char*> argv = Pointers(argStrings);
    std::vector<std::string> envStrings = MergedEnvironment(start.environment);
    std::vector<char*> envp = Pointers(envStrings);
    const std::string out = outputs_ / "stdout";
    const std::string err = outputs_ / "stderr";

    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Input from /dev/null ends at once, so a program that reads it does not wait.
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A failed preparation shows up as exit code 126 and a failed exec as 127; the constructor
        // itself does not throw for either.
        if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0)
            _exit(126);
        if (!start.workingDirectory.empty() && chdir(start.workingDirectory.c_str()) != 0)
            _exit(126);
        if (limits.fileSizeLimit) {
            // With the signal ignored, a write past the limit fails with EFBIG instead of killing
            // the program.
            signal(SIGXFSZ, SIG_IGN);  // stays ignored across exec
            const rlimit limit{static_cast<rlim_t>(*limits.fileSizeLimit),
                               static_cast<rlim_t>(*limits.fileSizeLimit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        if (limits.stackLimit) {
            const rlimit limit{static_cast<rlim_t>(*limits.stackLimit),
                               static_cast<rlim_t>(*limits.stackLimit)};
            if (setrlimit(RLIMIT_STACK, &limit) != 0) _exit(126);
        }
        if (limits.addressSpaceLimit) {
            const rlimit limit{static_cast<rlim_t>(*limits.addressSpaceLimit),
                               static_cast<rlim_t>(*limits.addressSpaceLimit)};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        }
        // The groups go first: after setresuid has given up root, neither call would be allowed.
        // Supplementary groups are emptied so that none of the caller's rights remain.
        if (limits.group && (setgroups(0, nullptr) != 0 ||
                             setresgid(*limits.group, *limits.group, *limits.group) != 0))
            _exit(126);
        if (limits.user && setresuid(*limits.user, *limits.user, *limits.user) != 0) _exit(126);
        execve(start.program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
}

BackgroundProcess::~BackgroundProcess() {
    if (!reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool BackgroundProcess::Running() {
    if (reaped_) return false;
    // WNOHANG returns 0 while the child runs. The call that reaps it stores the status, which
    // Wait() reads later.
    const pid_t got = waitpid(pid_, &status_, WNOHANG);
    if (got == pid_) reaped_ = true;
    return !reaped_;
}

void BackgroundProcess::Signal(int signal) const {
    if (!reaped_) kill(pid_, signal);
}

ProcessOutcome BackgroundProcess::Wait(std::chrono::milliseconds timeout) {
    ProcessOutcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Running() is asked before the clock, so a child that has already ended is not reported as
    // timed out, even with a timeout of zero.
    while (Running()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            outcome.timedOut = true;
            kill(pid_, SIGKILL);
            while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
            }
            reaped_ = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status_)) outcome.exitCode = WEXITSTATUS(status_);
    if (WIFSIGNALED(status_)) outcome.signal = WTERMSIG(status_);
    // A child that failed before creating its files yields empty text.
    outcome.out = ReadFileBytes(outputs_ / "stdout").value_or("");
    outcome.err = ReadFileBytes(outputs_ / "stderr").value_or("");
    return outcome;
}

std::string ProcessCommandLine(pid_t pid) {
    // Linux separates the arguments here with null bytes, which stay in the result.
    return ReadFileBytes("/proc/" + std::to_string(pid) + "/cmdline").value_or("");
}

}  // namespace levelizer::e2e
