#pragma once

#include <memory>
#include <string>

#include "platform/DiagnosticLine.h"

namespace levelizer {

enum class MessageIcon { Information, Critical };

// What the program needs of a user interface: modal message boxes and the application-wide
// busy pointer. The desktop forms (Qt, Win32) show real boxes and say each on stderr as well;
// the console form writes to stderr and never blocks; tests install a recording form.
class UserInterface {
public:
    virtual ~UserInterface() = default;

    // Shows a modal box with one OK button and returns when it has been closed. On stderr a
    // message under the critical icon is an error, one under the information icon a note.
    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
        PresentMessage(text, caption, icon,
                       icon == MessageIcon::Critical ? MessageKind::Error : MessageKind::Note);
    }
    // The same, where the box's icon is fixed by what the host knows while the message means
    // something else for the run: an unknown switch is shown critical, yet the run goes on.
    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                     MessageKind kind) {
        PresentMessage(text, caption, icon, kind);
    }
    // The busy pointer (true) or the default pointer (false).
    virtual void SetBusy(bool busy) = 0;
    // A short line on how far a run has come; forms that cannot show it ignore it.
    virtual void ShowProgress(const std::string& /*line*/) {}
    // The run is over: whatever the progress display left behind is cleared.
    virtual void EndProgress(const std::string& /*summary*/) {}
    // The last word before the process ends from a thread other than the run's, whose own
    // thread is held where nothing can reach it (a driver call that never returns). Said on
    // stderr; a form that can show a box from any thread shows it too and returns once it has
    // been closed.
    virtual void ShowEndingMessage(const std::string& text);

protected:
    virtual void PresentMessage(const std::string& text, const std::string& caption,
                                MessageIcon icon, MessageKind kind) = 0;
};

// The user interface of the process: installed once at start-up (tests install their own).
// Until something is installed the console form serves.
UserInterface& CurrentUserInterface();
// Installs a new user interface and returns the one it replaces.
std::unique_ptr<UserInterface> InstallUserInterface(std::unique_ptr<UserInterface> ui);

}  // namespace levelizer
