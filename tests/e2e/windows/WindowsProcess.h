#pragma once

// What the Windows forms of RunProcess and BackgroundProcess share: the command line, the
// environment block and the start itself.

#include <windows.h>

#include <string>

#include "e2e/RunProcess.h"

namespace levelizer::e2e {

// Owns one handle; closed however the scope is left.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : handle_(other.Release()) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = other.Release();
        }
        return *this;
    }
    HANDLE Get() const { return handle_; }
    bool Valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Release() {
        HANDLE handle = handle_;
        handle_ = nullptr;
        return handle;
    }
    void Close() {
        if (Valid()) CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

// The command line the program receives: its quoted path, then each argument as the host
// writes them, in double quotes when it is empty or holds a blank or a tab.
std::wstring CommandLineFor(const ProcessStart& start);

// The caller's environment with the start's changes, as a block for CreateProcessW.
std::wstring EnvironmentBlockFor(const ProcessStart& start);

// Starts the program with the three handles as its standard streams (inherited, nothing else
// is); throws std::runtime_error when it cannot be started.
PROCESS_INFORMATION StartProcess(const ProcessStart& start, HANDLE in, HANDLE out, HANDLE err);

// A handle the child may inherit.
Handle Inheritable(HANDLE handle);

}  // namespace levelizer::e2e
