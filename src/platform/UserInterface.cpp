/*
 * Keeps the process's one user interface in a function-local static, built as the console form on
 * first use and replaced by moving ownership in and out.
 */
#include "platform/UserInterface.h"

#include <cstdio>

#include "platform/ConsoleUserInterface.h"

namespace levelizer {

namespace {

std::unique_ptr<UserInterface>& Installed() {
    static std::unique_ptr<UserInterface> ui = std::make_unique<ConsoleUserInterface>();
    return ui;
}

}  // namespace

void UserInterface::ShowEndingMessage(const std::string& text) {
    const std::string line = DiagnosticLine(MessageKind::Error, text);
    std::fprintf(stderr, "\n%s\n", line.c_str());
    std::fflush(stderr);
}

UserInterface& CurrentUserInterface() {
    return *Installed();
}

std::unique_ptr<UserInterface> InstallUserInterface(std::unique_ptr<UserInterface> ui) {
    auto previous = std::move(Installed());
    // A null `ui` brings the console form back, so CurrentUserInterface can dereference the holder
    // without a check.
    Installed() = ui ? std::move(ui) : std::make_unique<ConsoleUserInterface>();
    return previous;
}

}  // namespace levelizer
