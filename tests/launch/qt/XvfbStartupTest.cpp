#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace levelizer {
namespace {

bool OnPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// One of the scripts beside this file, run with the real program on a fresh X server; its
// output, or nullopt when a tool it needs is missing.
std::optional<std::string> RunOnXvfb(const std::string& script) {
    for (const char* tool : {"xvfb-run", "xdotool", "xwininfo", "sqlite3"}) {
        if (!OnPath(tool)) return std::nullopt;
    }
    const std::string command = "timeout 30 xvfb-run -a -s '-screen 0 1024x768x24' bash '" +
                                std::string(LEVELIZER_SOURCE_DIR) + "/tests/launch/qt/" + script +
                                "' '" + LEVELIZER_BINARY + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "cannot start " + script;
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) output += "\n(the script failed)";
    return output;
}

// The real program on a real X server: started without arguments, it shows its window with
// the start-up message over it, and ends when a person closes the message.
TEST(XvfbStartup, WithoutArgumentsTheWindowStandsBehindTheMessageAndClosingItEnds) {
    const std::optional<std::string> ran = RunOnXvfb("xvfb_startup.sh");
    if (!ran) GTEST_SKIP() << "Xvfb, xdotool, xwininfo or sqlite3 is not installed";
    const std::string& output = *ran;
    ASSERT_THAT(output, ::testing::Not(::testing::HasSubstr("(the script failed)"))) << output;
    EXPECT_THAT(output, ::testing::HasSubstr("window 567x247\n"));
    EXPECT_THAT(output, ::testing::HasSubstr("message above the window\n"));
    EXPECT_THAT(output, ::testing::HasSubstr("ended with status"));
    EXPECT_THAT(output, ::testing::HasSubstr("no file left\n"));
}

}  // namespace
}  // namespace levelizer

namespace levelizer {
namespace {

// An error that nobody catches ends the run with a box on the display, not only on stderr,
// which a process the host starts may not have; closing the box ends the program.
TEST(XvfbStartup, AnErrorThatEndsTheRunWaitsInABoxAndClosingItEndsWithStatusOne) {
    const std::optional<std::string> ran = RunOnXvfb("xvfb_error_box.sh");
    if (!ran) GTEST_SKIP() << "Xvfb, xdotool, xwininfo or sqlite3 is not installed";
    const std::string& output = *ran;
    ASSERT_THAT(output, ::testing::Not(::testing::HasSubstr("(the script failed)"))) << output;
    EXPECT_THAT(output, ::testing::HasSubstr("box captioned Levelizer\n"));
    EXPECT_THAT(output, ::testing::HasSubstr("ended with status 1\n"));
}

}  // namespace
}  // namespace levelizer
