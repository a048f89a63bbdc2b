#pragma once

#include <array>
#include <memory>
#include <string>

#include "launch/StartupInterface.h"

class QApplication;

namespace levelizer {

class QtSettingsWindow;

// The start-up of a process that has a display: the QApplication, the Qt user interface
// (installed for as long as this object lives) and the settings window.
class QtStartup : public StartupInterface {
public:
    // platform: the Qt platform that answered the display probe.
    explicit QtStartup(const std::string& platform);
    ~QtStartup() override;
    QtStartup(const QtStartup&) = delete;
    QtStartup& operator=(const QtStartup&) = delete;

    SettingsWindow* Window() override;

private:
    // Qt keeps argc and argv for the life of the application, so they live here. They are
    // our own: the process's arguments are the host's switches (and one of them a password),
    // which Qt must neither see nor eat. Only the probed platform is passed on.
    std::string programName_ = "levelizer";
    std::string platformSwitch_ = "-platform";
    std::string platform_;
    std::array<char*, 4> argv_{};
    int argc_ = 3;

    std::unique_ptr<QApplication> application_;
    std::unique_ptr<QtSettingsWindow> window_;
};

}  // namespace levelizer
