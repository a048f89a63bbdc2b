/*
 * Starts Qt on the given platform, sends the program's messages through it until destruction, and
 * builds the settings window on first request.
 */
#include "launch/qt/QtStartup.h"

#include <QApplication>

#include "launch/qt/LevelizerIcon.h"
#include "launch/qt/QtSettingsWindow.h"
#include "platform/ConsoleUserInterface.h"
#include "platform/UserInterface.h"
#include "platform/qt/QtUserInterface.h"

namespace levelizer {

QtStartup::QtStartup(const std::string& platform) : platform_(platform) {
    // These pointers reach into the object's own strings, which must stay unchanged; argc_ leaves
    // out the closing null.
    argv_ = {programName_.data(), platformSwitch_.data(), platform_.data(), nullptr};
    application_ = std::make_unique<QApplication>(argc_, argv_.data());
    QApplication::setApplicationName(QStringLiteral("levelizer"));
    QApplication::setWindowIcon(LevelizerIcon());
    InstallUserInterface(std::make_unique<QtUserInterface>());
}

QtStartup::~QtStartup() {
    // The Qt user interface must not outlive the application it draws with.
    InstallUserInterface(std::make_unique<ConsoleUserInterface>());
    // A widget must be destroyed while the QApplication still exists.
    window_.reset();
    application_.reset();
}

SettingsWindow* QtStartup::Window() {
    // Later calls return the same window, which stays owned here.
    if (!window_) window_ = std::make_unique<QtSettingsWindow>();
    return window_.get();
}

}  // namespace levelizer
