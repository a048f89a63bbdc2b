#pragma once

#include <cstdio>

#include "platform/ConsoleUserInterface.h"
#include "platform/UserInterface.h"

namespace levelizer {

// What the desktop forms of the user interface (Qt on Linux, Win32 on Windows) share, so that
// both decide alike where a message goes: every message waits in a modal box on the display
// and its text also goes to stderr, where a script, a console log or a person at a terminal
// may read it (a terminal is also told that a box waits). Progress and the summary go to the
// terminal, as without a display.
class DesktopUserInterface : public UserInterface {
public:
    void ShowProgress(const std::string& line) override { stderr_.ShowProgress(line); }
    void EndProgress(const std::string& summary) override { stderr_.EndProgress(summary); }

protected:
    explicit DesktopUserInterface(std::FILE* err = stderr) : stderr_(err) {}

    // The box itself: one OK button, returns when it has been closed.
    virtual void ShowBox(const std::string& text, const std::string& caption, MessageIcon icon) = 0;

private:
    void PresentMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                        MessageKind kind) final {
        // Said before the box, which holds the program until someone closes it.
        stderr_.AnnounceBox(text, kind);
        ShowBox(text, caption, icon);
    }

    ConsoleUserInterface stderr_;
};

}  // namespace levelizer
