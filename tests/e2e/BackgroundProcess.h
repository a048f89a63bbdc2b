#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "RunProcess.h"

namespace levelizer::e2e {

// What a fault test may change about how the process starts, beyond ProcessStart.
struct ProcessLimits {
    // RLIMIT_FSIZE in bytes: a write past it fails with EFBIG, as on a full disk (SIGXFSZ is
    // ignored, so the write fails instead of killing the process).
    std::optional<long> fileSizeLimit;
    // RLIMIT_AS in bytes: an allocation past it fails, as when the machine's memory runs out.
    std::optional<long> addressSpaceLimit;
    // RLIMIT_STACK in bytes, which is also the stack each new thread asks for.
    std::optional<long> stackLimit;
#ifndef _WIN32
    // Run under this user and group (and no supplementary groups) instead of the caller's.
    std::optional<uid_t> user;
    std::optional<gid_t> group;
#endif
};
// On Windows the limits are not made; a test that sets one is POSIX by nature.

// A process that runs while the test goes on: it can be looked at (/proc), stopped, killed and
// waited for. Its stdout and stderr go to files of its own, read when it is waited for. The
// input is empty. A process still running when the object goes is killed.
class BackgroundProcess {
public:
    BackgroundProcess(const ProcessStart& start, const ProcessLimits& limits = {});
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // True while the process has not ended (a stopped process is still running).
    bool Running();
    void Signal(int signal) const;
    // Waits for the end, killing the process once `timeout` has passed.
    ProcessOutcome Wait(std::chrono::milliseconds timeout);

private:
    TemporaryFolder outputs_;
    pid_t pid_ = -1;
#ifdef _WIN32
    void* process_ = nullptr;  // the process handle
#endif
    bool reaped_ = false;
    int status_ = 0;
};

// The NUL-separated arguments of a running process as /proc shows them to every local user.
std::string ProcessCommandLine(pid_t pid);

}  // namespace levelizer::e2e
