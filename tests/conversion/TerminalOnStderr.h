#pragma once

// Progress is for a person at a terminal: for the scope of this object stderr is a
// pseudo-terminal, so that a run in the test shows its progress line (a POSIX thing; on Windows
// a console stands in its place).

#include <pty.h>
#include <unistd.h>

#include <stdexcept>

namespace levelizer::testing {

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

}  // namespace levelizer::testing
