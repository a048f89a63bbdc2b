#pragma once

#include "platform/DesktopUserInterface.h"

namespace levelizer {

// The user interface where a display is there: modal message boxes and the application-wide
// busy pointer. Needs a QApplication for as long as it is installed.
class QtUserInterface : public DesktopUserInterface {
public:
    explicit QtUserInterface(std::FILE* err = stderr) : DesktopUserInterface(err) {}
    // Gives the pointer back if a run was cut short while it was busy.
    ~QtUserInterface() override;
    QtUserInterface(const QtUserInterface&) = delete;
    QtUserInterface& operator=(const QtUserInterface&) = delete;

    void SetBusy(bool busy) override;

protected:
    void ShowBox(const std::string& text, const std::string& caption, MessageIcon icon) override;

private:
    // Only the override cursor this object pushed is ever popped, so a cursor that something
    // else set stays in place and the stack stays balanced however often SetBusy is called.
    bool busy_ = false;
};

}  // namespace levelizer
