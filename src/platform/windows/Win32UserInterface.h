#pragma once

#include "platform/DesktopUserInterface.h"

namespace levelizer {

// The user interface of the Windows program on a desktop: MessageBoxW with the information and
// critical icons, owned by the settings window while it is there so that a message stands over
// it, and the wait cursor. Progress and the summary go to the console of a parent that has one,
// as without a desktop.
class Win32UserInterface : public DesktopUserInterface {
public:
    Win32UserInterface() = default;
    ~Win32UserInterface() override;
    Win32UserInterface(const Win32UserInterface&) = delete;
    Win32UserInterface& operator=(const Win32UserInterface&) = delete;

    void SetBusy(bool busy) override;
    // A process started by the host has no console: the box is the only place the reason can
    // be read. It belongs to no window, since the window's thread is the one held up.
    void ShowEndingMessage(const std::string& text) override;

    // The window that message boxes belong to (a window handle), or null for none.
    void SetOwner(void* window) { owner_ = window; }
    // True while the wait cursor is asked for; the window shows it over itself.
    static bool Busy();

protected:
    void ShowBox(const std::string& text, const std::string& caption, MessageIcon icon) override;

private:
    void* owner_ = nullptr;
};

}  // namespace levelizer
