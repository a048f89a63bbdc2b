// `levelizer --help` and `levelizer --version`, as a person types them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "RunProcess.h"

namespace levelizer::e2e {
namespace {

ProcessOutcome RunIn(const TemporaryFolder& folder, std::vector<std::string> arguments) {
    ProcessStart start;
    start.program = LEVELIZER_BINARY;
    start.arguments = std::move(arguments);
    start.workingDirectory = folder.Path();
    start.environment = ConsoleEnvironment();
    ProcessOutcome outcome = RunProcess(start);
    EXPECT_FALSE(outcome.timedOut) << "the program hung";
    return outcome;
}

// The version the project is declared with in its top-level CMakeLists.txt.
std::string ProjectVersion() {
    std::ifstream in(std::string(LEVELIZER_SOURCE_DIR) + "/CMakeLists.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::smatch match;
    const std::string all = text.str();
    if (!std::regex_search(all, match, std::regex(R"(project\(\s*Levelizer\s+VERSION\s+(\S+))")))
        return "(no version in CMakeLists.txt)";
    return match[1];
}

TEST(HelpAndVersion, AnsweredOnStandardOutputWithStatusZeroAndNothingElse) {
    TemporaryFolder folder;
    for (const char* word : {"--help", "-h", "/?"}) {
        const ProcessOutcome help = RunIn(folder, {word});
        EXPECT_TRUE(help.Exited(0)) << word << ": " << help.err;
        // Each system's own paths and manual are the unit tests' (TerminalAnswerTest).
        EXPECT_EQ(help.out.rfind("Usage: levelizer /N folder", 0), 0u) << help.out;
        EXPECT_NE(help.out.find("\nThe manual: "), std::string::npos);
        EXPECT_EQ(help.err, "");
    }

    const ProcessOutcome version = RunIn(folder, {"--version"});
    EXPECT_TRUE(version.Exited(0)) << version.err;
    EXPECT_EQ(version.out, "Levelizer " + ProjectVersion() + "\n");
    EXPECT_EQ(version.err, "");
    // Neither starts a run: no status file, no log.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST(HelpAndVersion, AnyOtherSingleWordStillGetsTheStartupMessage) {
    TemporaryFolder folder;
    for (const char* word : {"-H", "--HELP", "-version", "--help=1", "/?x"}) {
        const ProcessOutcome outcome = RunIn(folder, {word});
        EXPECT_TRUE(outcome.Exited(1)) << word;
        EXPECT_EQ(outcome.out, "") << word;
        EXPECT_NE(outcome.err.find("This program is only meant to be started from the Trevolan"),
                  std::string::npos)
            << word << ": " << outcome.err;
    }
    // With a second word the first is a switch, as the host's command lines are read.
    const ProcessOutcome two = RunIn(folder, {"--help", "--version"});
    EXPECT_TRUE(two.Exited(1));
    EXPECT_EQ(two.out, "");
    EXPECT_NE(two.err.find("Wrong argument in commandline: -help with value --version"),
              std::string::npos)
        << two.err;
}

}  // namespace
}  // namespace levelizer::e2e
