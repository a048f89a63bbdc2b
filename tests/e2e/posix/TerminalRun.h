#pragma once

// The real binary with its stderr on a pseudo-terminal, as a person at a terminal runs it: the
// terminal is the process's controlling terminal, so a Ctrl-C typed on it interrupts the
// process as the terminal's own line discipline does.

#include <optional>
#include <string>

#include "e2e/RunProcess.h"

namespace levelizer::e2e {

struct TerminalOutcome {
    int exitCode = -1;  // -1 unless the process exited by itself
    int signal = 0;     // the signal that ended it, or 0
    bool timedOut = false;
    std::string screen;  // every byte the terminal got, as written (no CR added to LF)
    std::string out;     // stdout, which goes to a pipe
};

// `columns`: the terminal's width. `interruptOn`: once the screen shows this text, a Ctrl-C is
// typed. stdin is the null device.
TerminalOutcome RunOnTerminal(const ProcessStart& start, int columns = 80,
                              const std::optional<std::string>& interruptOn = std::nullopt);

}  // namespace levelizer::e2e
