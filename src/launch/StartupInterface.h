#pragma once

#include <memory>

namespace levelizer {

class SettingsWindow;

// What the process sets up before its form loads: the user interface (installed with
// InstallUserInterface) and, where a display can be reached, the settings window. The object
// keeps both alive until the program ends.
class StartupInterface {
public:
    virtual ~StartupInterface() = default;
    // The settings window, or null where the program runs without a display.
    virtual SettingsWindow* Window() = 0;
};

// Installs the Qt form of the user interface where a display can be reached (one that
// answered a probe, on a platform that shows a person something) and the console form
// otherwise. Never hands the process's arguments to a toolkit: they are the host's.
std::unique_ptr<StartupInterface> ChooseStartupInterface();

}  // namespace levelizer
