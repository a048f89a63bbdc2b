#include "platform/UserInterface.h"

#include "platform/ConsoleUserInterface.h"

namespace levelizer {

namespace {

std::unique_ptr<UserInterface>& Installed() {
    static std::unique_ptr<UserInterface> ui = std::make_unique<ConsoleUserInterface>();
    return ui;
}

}  // namespace

UserInterface& CurrentUserInterface() {
    return *Installed();
}

std::unique_ptr<UserInterface> InstallUserInterface(std::unique_ptr<UserInterface> ui) {
    auto previous = std::move(Installed());
    Installed() = ui ? std::move(ui) : std::make_unique<ConsoleUserInterface>();
    return previous;
}

}  // namespace levelizer
