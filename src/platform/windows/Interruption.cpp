// The Windows form of catching Ctrl-C at a console.

#include "platform/Interruption.h"

#include <windows.h>

#include <atomic>

namespace levelizer {

namespace {

std::atomic<bool> requested{false};

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    // The second one goes on to the default handler, which ends the process.
    return requested.exchange(true) ? FALSE : TRUE;
}

}  // namespace

InterruptWatch::InterruptWatch() noexcept {
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

InterruptWatch::~InterruptWatch() {
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
}

bool InterruptRequested() noexcept {
    return requested.load(std::memory_order_relaxed);
}

void EndAsInterrupted() noexcept {
    // What the default handler does with Ctrl-C.
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace levelizer
