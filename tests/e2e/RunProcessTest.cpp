/*
 * Tries RunProcess on real system programs: a shell run that exercises every ProcessStart field
 * but the timeout, a sleep that outlasts its limit, and a path that cannot be started. Each test
 * fills a ProcessStart and judges the ProcessOutcome or the exception that comes back.
 */
#include "RunProcess.h"

#include <gtest/gtest.h>

namespace levelizer::e2e {
namespace {

// The helper itself, on the shell, since the runs of the real binary depend on it.
TEST(RunProcess, ArgumentsEnvironmentFolderInputAndBothOutputs) {
    TemporaryFolder folder;
    ProcessStart start;
    start.program = "/bin/sh";
    // After the script, sh takes the next two arguments as $0 and $1, so printf yields "a b||":
    // the blank splits nothing and the empty argument survives.
    start.arguments = {
        "-c", "printf '%s|' \"$0\" \"$1\"; pwd; cat; echo \"[$HOME][$LEVELIZER_X]\" >&2; exit 3",
        "a b", ""};
    start.workingDirectory = folder.Path();
    start.environment = {{"HOME", std::nullopt}, {"LEVELIZER_X", "set"}};
    start.input = std::string(200000, 'i');  // more than a pipe holds
    ProcessOutcome outcome = RunProcess(start);
    EXPECT_TRUE(outcome.Exited(3));
    EXPECT_EQ(outcome.out, "a b||" + folder.Path() + "\n" + start.input);
    EXPECT_EQ(outcome.err, "[][set]\n");
}

TEST(RunProcess, KillsAtTheTimeout) {
    ProcessStart start;
    start.program = "/bin/sleep";
    start.arguments = {"30"};
    start.timeout = std::chrono::milliseconds(200);
    ProcessOutcome outcome = RunProcess(start);
    EXPECT_TRUE(outcome.timedOut);
    EXPECT_FALSE(outcome.Exited(0));
}

TEST(RunProcess, AProgramThatCannotStartIsAnError) {
    ProcessStart start;
    start.program = "/nonexistent/levelizer";
    EXPECT_THROW(RunProcess(start), std::runtime_error);
}

}  // namespace
}  // namespace levelizer::e2e
