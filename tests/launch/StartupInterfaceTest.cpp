#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "launch/StartupInterface.h"
#include "platform/ConsoleUserInterface.h"
#include "platform/UserInterface.h"
#include "portable/TestFolder.h"

namespace levelizer {
namespace {

// Where nobody can see a window (the offscreen platform of tests and servers, or a build
// without Qt) the program must take the console, whose messages never wait for a person.
TEST(StartupInterface, WithoutAVisibleDisplayTheConsoleServes) {
    testing::ScopedEnvironmentVariable platform("QT_QPA_PLATFORM", "offscreen");
    auto startup = ChooseStartupInterface();
    ASSERT_NE(startup, nullptr);
    EXPECT_EQ(startup->Window(), nullptr);
    EXPECT_NE(dynamic_cast<ConsoleUserInterface*>(&CurrentUserInterface()), nullptr);
}

}  // namespace
}  // namespace levelizer
