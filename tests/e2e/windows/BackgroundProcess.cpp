// A process running beside the test, the Windows way: its output goes to files, it can be
// polled, ended and waited for. Windows has no signals: any signal ends the process at once,
// as SIGKILL does, and a test that needs another one is POSIX by nature.

#include "e2e/BackgroundProcess.h"

#include <stdexcept>

#include "e2e/windows/WindowsProcess.h"
#include "platform/windows/WidePath.h"

namespace levelizer::e2e {

namespace {

Handle OpenForChild(const std::wstring& path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE handle = CreateFileW(
        path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
        &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open a child's stream");
    return Handle(handle);
}

}  // namespace

BackgroundProcess::BackgroundProcess(const ProcessStart& start, const ProcessLimits& limits) {
    if (limits.fileSizeLimit || limits.addressSpaceLimit)
        throw std::runtime_error("process limits are not made on Windows");
    Handle in = OpenForChild(L"NUL", false);
    Handle out = OpenForChild(WideText(outputs_ / "stdout"), true);
    Handle err = OpenForChild(WideText(outputs_ / "stderr"), true);
    const PROCESS_INFORMATION process = StartProcess(start, in.Get(), out.Get(), err.Get());
    process_ = process.hProcess;
    pid_ = static_cast<pid_t>(process.dwProcessId);
}

BackgroundProcess::~BackgroundProcess() {
    if (!reaped_) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, INFINITE);
    }
    CloseHandle(process_);
}

bool BackgroundProcess::Running() {
    if (reaped_) return false;
    if (WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        status_ = static_cast<int>(code);
        reaped_ = true;
    }
    return !reaped_;
}

void BackgroundProcess::Signal(int /*signal*/) const {
    if (!reaped_) TerminateProcess(process_, 1);
}

ProcessOutcome BackgroundProcess::Wait(std::chrono::milliseconds timeout) {
    ProcessOutcome outcome;
    if (!reaped_ &&
        WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
        outcome.timedOut = true;
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, INFINITE);
    }
    Running();
    if (!outcome.timedOut) outcome.exitCode = status_;
    outcome.out = ReadFileBytes(outputs_ / "stdout").value_or("");
    outcome.err = ReadFileBytes(outputs_ / "stderr").value_or("");
    return outcome;
}

std::string ProcessCommandLine(pid_t /*pid*/) {
    // Windows shows the command line as it was written; there is nothing wiped to look at.
    return std::string();
}

}  // namespace levelizer::e2e
