/*
 * Checks which argument texts are answered directly on the terminal, what the help says, and what
 * happens when the answer cannot be written. TerminalAnswerFor is compared with HelpText and
 * VersionText, so the first test settles only which text is chosen, while the help's content is
 * checked by the tests after it. WriteTerminalAnswer is given streams of the test's own and judged
 * by its status and error line.
 */
#include "launch/TerminalAnswer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace levelizer {
namespace {

// The text must be exactly one known token, in exact case. Blanks and tabs around it do not count,
// but a blank inside quotes belongs to the token, so "--help " in quotes gets no answer.
TEST(TerminalAnswer, OnlyTheseWordsAloneAreAnswered) {
    enum Answer { kNone, kHelp, kVersion };
    struct Case {
        const char* argumentText;
        Answer answer;
    } cases[] = {
        {"--help", kHelp},
        {"-h", kHelp},
        {"/?", kHelp},
        {"--version", kVersion},
        // The same single token however the platform hands the text over.
        {"  --help\t", kHelp},
        {"\"--version\"", kVersion},
        // Everything else keeps its road: the start-up message, or switches and a run.
        {"", kNone},
        {"-help", kNone},
        {"-H", kNone},
        {"-h /?", kNone},
        {"--HELP", kNone},
        {"--Version", kNone},
        {"--help --version", kNone},
        {"--help x", kNone},
        {"/N @1 --help", kNone},
        {"--help=1", kNone},
        {"\"--help \"", kNone},
    };
    for (const auto& c : cases) {
        const auto answer = TerminalAnswerFor(c.argumentText);
        switch (c.answer) {
            case kNone:
                EXPECT_FALSE(answer.has_value()) << c.argumentText;
                break;
            case kHelp:
                EXPECT_EQ(answer, HelpText()) << c.argumentText;
                break;
            case kVersion:
                EXPECT_EQ(answer, VersionText()) << c.argumentText;
                break;
        }
    }
}

TEST(TerminalAnswer, HelpNamesEverySwitchAnExampleAndTheManual) {
    const std::string help = HelpText();
    // The blank after each switch keeps a longer word that merely begins with the same letters
    // from counting as a match.
    for (const char* part : {"/N ", "/i ", "/o ", "/n ", "/l ", "/c ", "/p ", "/d ", "/t ", "/S ",
                             "/D ", "/T ", "/U ", "/P ", "Example:"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
    EXPECT_EQ(help.back(), '\n');
}

// Paths and the manual as a user of this system finds them.
TEST(TerminalAnswer, HelpShowsThisSystemsPathsAndWhereItsManualIs) {
    const std::string help = HelpText();
#ifdef _WIN32
    const std::vector<std::string> shown = {"/N folder\\@number", "/N .\\@1 ",
                                            "folder\\TRVLnumber.txt",
                                            "levelizer.txt beside levelizer.exe"};
    // Forms that belong to the other system; finding one means that the help mixes the two.
    const std::vector<std::string> absent = {"./@1", "folder/", "man levelizer"};
#else
    const std::vector<std::string> shown = {"/N folder/@number", "/N ./@1 ",
                                            "folder/TRVLnumber.txt", "man levelizer"};
    const std::vector<std::string> absent = {".\\@1", "folder\\", "levelizer.exe"};
#endif
    for (const std::string& part : shown) EXPECT_NE(help.find(part), std::string::npos) << part;
    for (const std::string& part : absent) EXPECT_EQ(help.find(part), std::string::npos) << part;
}

// Lets unique_ptr close the streams. It is not called for a null pointer, so a failed open needs
// no check here.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

TEST(TerminalAnswer, AnAnswerThatCannotBeWrittenEndsWithStatusOneAndSaysWhy) {
    // Opening /dev/full succeeds but writing to it fails with "No space left on device". Since
    // stdio buffers, the failure may appear only when the stream is flushed.
    std::unique_ptr<std::FILE, FileCloser> full(std::fopen("/dev/full", "w"));
    std::unique_ptr<std::FILE, FileCloser> err(std::tmpfile());
    ASSERT_TRUE(full && err);
    EXPECT_EQ(WriteTerminalAnswer(HelpText(), full.get(), err.get()), 1);
    // The same stream was just written to, so it must go back to the start before it can be read.
    std::rewind(err.get());
    char said[200] = {};
    ASSERT_NE(std::fgets(said, sizeof said, err.get()), nullptr);
    EXPECT_EQ(
        std::string(said),
        "Levelizer: error: the text could not be written to standard output: No space left on "
        "device\n");

    std::unique_ptr<std::FILE, FileCloser> out(std::tmpfile());
    EXPECT_EQ(WriteTerminalAnswer(VersionText(), out.get(), err.get()), 0);
}

}  // namespace
}  // namespace levelizer
