#pragma once

#include <stdexcept>

namespace levelizer {

// A person's Ctrl-C during a run. The first one asks the run to stop where it stands: the
// rows written so far go in whole and the run says how many; a second one ends the process at
// once, as the first did before, for a run that waits on something that does not return.
//
// The request is the one piece of process-wide state a signal can reach: a flag that the
// handler sets and the run's loops read.
class InterruptWatch {
public:
    // Catches Ctrl-C (SIGINT; on Windows the console's Ctrl-C and Ctrl-Break) for its lifetime.
    InterruptWatch() noexcept;
    // Gives Ctrl-C back its default action.
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;
};

// True once a Ctrl-C has come while an InterruptWatch was there.
bool InterruptRequested() noexcept;
// Throws RunInterrupted when a Ctrl-C has come.
void StopIfInterrupted();

// Thrown from the run's loops; the run reports it and lets it through to the process entry.
class RunInterrupted : public std::runtime_error {
public:
    RunInterrupted() : std::runtime_error("the run was interrupted") {}
};

// Ends the process as Ctrl-C's default action would, so that a shell or a script that started
// it sees an interrupted program (status 130 in a POSIX shell).
[[noreturn]] void EndAsInterrupted() noexcept;

}  // namespace levelizer
