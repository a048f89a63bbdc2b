#pragma once

#include "platform/ConsoleUserInterface.h"
#include "platform/UserInterface.h"

namespace levelizer {

// The user interface where a display is there: modal message boxes and the application-wide
// busy pointer. Needs a QApplication for as long as it is installed.
class QtUserInterface : public UserInterface {
public:
    QtUserInterface() = default;
    // Gives the pointer back if a run was cut short while it was busy.
    ~QtUserInterface() override;
    QtUserInterface(const QtUserInterface&) = delete;
    QtUserInterface& operator=(const QtUserInterface&) = delete;

    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override;
    void SetBusy(bool busy) override;
    // A person who started the program from a terminal reads the progress line and the
    // summary there, as without a display.
    void ShowProgress(const std::string& line) override { terminal_.ShowProgress(line); }
    void EndProgress(const std::string& summary) override { terminal_.EndProgress(summary); }

private:
    ConsoleUserInterface terminal_;
    // Only the override cursor this object pushed is ever popped, so a cursor that something
    // else set stays in place and the stack stays balanced however often SetBusy is called.
    bool busy_ = false;
};

}  // namespace levelizer
