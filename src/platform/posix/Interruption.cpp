// The POSIX form of catching Ctrl-C.

#include "platform/Interruption.h"

#include <signal.h>

#include <atomic>
#include <cstdlib>

namespace levelizer {

namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void OnInterrupt(int) {
    requested.store(true, std::memory_order_relaxed);
}

}  // namespace

InterruptWatch::InterruptWatch() noexcept {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // The handler goes after the first signal: a second Ctrl-C ends the process at once.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
}

InterruptWatch::~InterruptWatch() {
    ::signal(SIGINT, SIG_DFL);
}

bool InterruptRequested() noexcept {
    return requested.load(std::memory_order_relaxed);
}

void EndAsInterrupted() noexcept {
    ::signal(SIGINT, SIG_DFL);
    ::raise(SIGINT);
    std::_Exit(128 + SIGINT);
}

}  // namespace levelizer
