// The real binary as the host starts it, with the console form of the user interface.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RunProcess.h"

namespace levelizer::e2e {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so each starts with an empty folder of its own.
// That folder is also the program's working directory, so a file written under a relative name
// shows up in the is_empty checks too.
class Startup : public ::testing::Test {
protected:
    ProcessOutcome Run(std::vector<std::string> arguments) {
        ProcessStart start;
        start.program = LEVELIZER_BINARY;
        start.arguments = std::move(arguments);
        start.workingDirectory = folder_.Path();
        start.environment = ConsoleEnvironment();
        start.timeout = std::chrono::seconds(30);
        ProcessOutcome outcome = RunProcess(start);
        // EXPECT rather than ASSERT, since a fatal assertion cannot stand in a function that
        // returns a value; the caller still gets the outcome and goes on with its own checks.
        EXPECT_FALSE(outcome.timedOut) << "the program hung";
        EXPECT_EQ(outcome.signal, 0) << "the program crashed";
        return outcome;
    }
    // A status switch for TRVL7.txt in the test's folder.
    std::vector<std::string> StatusSwitch() const { return {"/N", folder_.Path() + "/@7"}; }
    // Must keep the same number as StatusSwitch: "@7" there becomes TRVL7.txt here.
    std::string StatusPath() const { return folder_ / "TRVL7.txt"; }
    static bool Contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    TemporaryFolder folder_;
};

TEST_F(Startup, WithoutArgumentsTheStartupMessageAndNoStatusFile) {
    ProcessOutcome outcome = Run({});
    EXPECT_TRUE(outcome.Exited(1));
    EXPECT_TRUE(Contains(outcome.err,
                         "Levelizer: note: This program is only meant to be started from the "
                         "Trevolan\n"))
        << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(fs::is_empty(folder_.Path()));
}

TEST_F(Startup, AnUnknownSwitchGetsTheWrongArgumentMessage) {
    ProcessOutcome outcome = Run({"/s", "x", "/i", "Src"});
    EXPECT_TRUE(outcome.Exited(1));
    // The switch is passed over and the run goes on: a warning, though the host's box is critical.
    EXPECT_TRUE(Contains(outcome.err,
                         "Levelizer: warning: Wrong argument in commandline: s with value x\n"))
        << outcome.err;
    // i was applied, so the run's settings are gathered and the missing n stops it.
    EXPECT_TRUE(Contains(outcome.err, "Levelizer: error: Run-time error 13 (Type mismatch)"))
        << outcome.err;
    // No /N was given, so even a run that fails has no status file to leave.
    EXPECT_TRUE(fs::is_empty(folder_.Path()));
}

TEST_F(Startup, ThePasswordIsNeitherShownNorWritten) {
    std::vector<std::string> args = StatusSwitch();
    // The leading dash lets the password pass for a switch, which the wrong-argument warning would
    // quote; hence the asterisks expected for both name and value. The depth x is no number, so
    // the run cannot succeed.
    args.insert(args.end(), {"/P", "-s3cret", "/i", "Src", "/l", "x", "/n", "1", "/T", "1"});
    ProcessOutcome outcome = Run(args);
    EXPECT_TRUE(outcome.Exited(1));
    EXPECT_TRUE(
        Contains(outcome.err, "Wrong argument in commandline: ******** with value ********"))
        << outcome.err;
    // Searched without its dash, so the password is found even where the switch mark has been
    // stripped.
    EXPECT_FALSE(Contains(outcome.err + outcome.out, "s3cret"));
    // A missing file reads as nullopt and fails this too; the match is on the whole content, so
    // not even a line end may follow.
    EXPECT_EQ(ReadFileBytes(StatusPath()), "FAILURE");
}

TEST_F(Startup, AFailedGatheringLeavesTheStatusFileAtFailure) {
    // The file starts out as SUCCESS, so FAILURE can only come from this run. The inner block
    // closes the stream, and so flushes it, before the program starts.
    const std::string status = StatusPath();
    { std::ofstream(status) << "SUCCESS"; }
    std::vector<std::string> args = StatusSwitch();
    args.insert(args.end(), {"/n", "True", "/l", "40000", "/T", "True"});
    ProcessOutcome outcome = Run(args);
    EXPECT_TRUE(outcome.Exited(1));
    EXPECT_TRUE(Contains(outcome.err, "Overflow")) << outcome.err;
    EXPECT_EQ(ReadFileBytes(status), "FAILURE");
}

TEST_F(Startup, ARunThatCannotSucceedEndsWithStatusOne) {
    { std::ofstream(StatusPath()) << "SUCCESS"; }
    std::vector<std::string> args = StatusSwitch();
    // A full set of well-formed switches, so that the failure comes from the database file that
    // does not exist and not from reading the command line.
    args.insert(args.end(),
                {"/i", "Src", "/o", "Dst", "/n", "False", "/l", "3", "/c", "Code", "/p",
                 "ParentCode", "/S", "sqlite", "/D", folder_.Path() + "/missing.db", "/T", "True"});
    ProcessOutcome outcome = Run(args);
    EXPECT_TRUE(outcome.Exited(1)) << outcome.err;
    EXPECT_EQ(ReadFileBytes(StatusPath()), "FAILURE");
}

TEST_F(Startup, AStatusSwitchWithoutAtStopsBeforeAnyRun) {
    ProcessOutcome outcome = Run({"/N", folder_.Path() + "/7", "/n", "1", "/l", "3", "/T", "1"});
    EXPECT_TRUE(outcome.Exited(1));
    EXPECT_TRUE(Contains(outcome.err, "no status file")) << outcome.err;
    // Neither a file named 7 nor TRVL7.txt may appear.
    EXPECT_TRUE(fs::is_empty(folder_.Path()));
}

TEST_F(Startup, MalformedCommandLinesEndWithAMessage) {
    std::vector<std::string> tooMany;
    // Even places hold /q and odd ones x, giving 20 pairs of a switch and its value.
    for (int i = 0; i < 40; ++i) tooMany.push_back(i % 2 ? "x" : "/q");
    std::vector<std::vector<std::string>> cases = {
        tooMany,
        {"/i", "Src\"", "/o", "Dst"},              // an open quote
        {"/i", "", "/o", ""},                      // empty arguments
        {"/i", "/o", "/n", "/l", "/T"},            // switches without values
        {"/\xff\xfe", "\xc3(", "/i", "\xe2\x82"},  // bytes that are not UTF-8
        {"/i", std::string(100000, 'a'), "/" + std::string(100000, 'b'), "v"},
        {"\"", "\"\"", "\"\"\""},
        {"/N"},
        {"/", "-"},
    };
    for (const auto& args : cases) {
        ProcessOutcome outcome = Run(args);
        // Only the first 200 characters are shown, as a message may quote an argument of 100000.
        EXPECT_TRUE(outcome.Exited(1)) << args.front() << ": " << outcome.err.substr(0, 200);
        EXPECT_FALSE(outcome.err.empty()) << args.front();
    }
    // One folder serves all the cases, so a single check after the loop covers every run.
    EXPECT_TRUE(fs::is_empty(folder_.Path()));
}

}  // namespace
}  // namespace levelizer::e2e
