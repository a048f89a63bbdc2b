#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "launch/StartupInterface.h"
#include "platform/ConsoleUserInterface.h"
#include "platform/UserInterface.h"

namespace levelizer {
namespace {

// Sets an environment variable for the scope and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Where nobody can see a window (the offscreen platform of tests and servers, or a build
// without Qt) the program must take the console, whose messages never wait for a person.
TEST(StartupInterface, WithoutAVisibleDisplayTheConsoleServes) {
    ScopedVariable platform("QT_QPA_PLATFORM", "offscreen");
    auto startup = ChooseStartupInterface();
    ASSERT_NE(startup, nullptr);
    EXPECT_EQ(startup->Window(), nullptr);
    EXPECT_NE(dynamic_cast<ConsoleUserInterface*>(&CurrentUserInterface()), nullptr);
}

}  // namespace
}  // namespace levelizer
