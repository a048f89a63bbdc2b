#include "launch/StartupInterface.h"

#include "platform/ConsoleUserInterface.h"
#include "platform/UserInterface.h"

#ifdef _WIN32
#include "launch/windows/Win32Startup.h"
#endif
#if LEVELIZER_WITH_QT
#include "launch/qt/QtStartup.h"
#include "platform/qt/DisplayProbes.h"
#include "platform/qt/QtPlatformChoice.h"
#endif

namespace levelizer {

namespace {

class ConsoleStartup : public StartupInterface {
public:
    SettingsWindow* Window() override { return nullptr; }
};

}  // namespace

std::unique_ptr<StartupInterface> ChooseStartupInterface() {
#if LEVELIZER_WITH_QT
    // Probed before any Qt object exists: Qt ends the process when its display cannot be
    // reached, and the program must then go on with the console.
    // The probe's X connection is held until Qt has connected (see X11ProbeConnection).
    auto probeConnection = std::make_shared<X11ProbeConnection>();
    if (auto platform =
            ChooseQtPlatform(ReadDisplayEnvironment(), SystemDisplayProbes(probeConnection))) {
        auto startup = std::make_unique<QtStartup>(*platform);
        probeConnection->Release();
        return startup;
    }
#endif
#ifdef _WIN32
    if (auto desktop = MakeDesktopStartup()) return desktop;
#endif
    InstallUserInterface(std::make_unique<ConsoleUserInterface>());
    return std::make_unique<ConsoleStartup>();
}

}  // namespace levelizer
