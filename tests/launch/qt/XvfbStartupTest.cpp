#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace levelizer {
namespace {

bool OnPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The real program on a real X server: started without arguments, it shows its window with
// the start-up message over it, and ends when a person closes the message.
TEST(XvfbStartup, WithoutArgumentsTheWindowStandsBehindTheMessageAndClosingItEnds) {
    for (const char* tool : {"xvfb-run", "xdotool", "xwininfo"}) {
        if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    const std::string command = std::string("timeout 30 xvfb-run -a -s '-screen 0 1024x768x24' ") +
                                "bash '" LEVELIZER_SOURCE_DIR
                                "/tests/launch/qt/xvfb_startup.sh' '" +
                                LEVELIZER_BINARY "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pclose(pipe);

    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_THAT(output, ::testing::HasSubstr("window 567x247\n"));
    EXPECT_THAT(output, ::testing::HasSubstr("message above the window\n"));
    EXPECT_THAT(output, ::testing::HasSubstr("ended with status"));
    EXPECT_THAT(output, ::testing::HasSubstr("no file left\n"));
}

}  // namespace
}  // namespace levelizer
