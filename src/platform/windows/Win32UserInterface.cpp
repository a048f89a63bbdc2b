/*
 * Shows messages in modal Windows boxes and switches the mouse pointer between the arrow and the
 * wait cursor. SetBusy stores its state in a flag shared by the whole process, which Busy reads
 * back and the destructor clears.
 */
#include "platform/windows/Win32UserInterface.h"

#include <windows.h>

#include <atomic>

#include "platform/windows/WidePath.h"

namespace levelizer {

namespace {

// Read by the window's WM_SETCURSOR, which may come while a run holds the pointer busy.
std::atomic<bool> busyPointer{false};

}  // namespace

Win32UserInterface::~Win32UserInterface() {
    // The exchange reads and clears the flag in one step, so the cursor is touched only if it was
    // still busy.
    if (busyPointer.exchange(false)) SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void Win32UserInterface::ShowBox(const std::string& text, const std::string& caption,
                                 MessageIcon icon) {
    const UINT style = MB_OK | MB_SETFOREGROUND |
                       (icon == MessageIcon::Critical ? MB_ICONERROR : MB_ICONINFORMATION) |
                       (owner_ ? MB_APPLMODAL : MB_TASKMODAL);
    MessageBoxW(static_cast<HWND>(owner_), WideText(text).c_str(), WideText(caption).c_str(),
                style);
}

void Win32UserInterface::ShowEndingMessage(const std::string& text) {
    // The base class goes first, because MessageBoxW returns only once the box is closed.
    UserInterface::ShowEndingMessage(text);
    MessageBoxW(nullptr, WideText(text).c_str(), L"Levelizer",
                MB_OK | MB_ICONERROR | MB_SYSTEMMODAL | MB_SETFOREGROUND);
}

void Win32UserInterface::SetBusy(bool busy) {
    busyPointer = busy;
    SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

bool Win32UserInterface::Busy() {
    return busyPointer;
}

}  // namespace levelizer
