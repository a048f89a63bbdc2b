#include "launch/StartupInterface.h"

#include "platform/ConsoleUserInterface.h"
#include "platform/UserInterface.h"

namespace levelizer {

namespace {

class ConsoleStartup : public StartupInterface {
public:
    SettingsWindow* Window() override { return nullptr; }
};

}  // namespace

std::unique_ptr<StartupInterface> ChooseStartupInterface() {
    InstallUserInterface(std::make_unique<ConsoleUserInterface>());
    return std::make_unique<ConsoleStartup>();
}

}  // namespace levelizer
