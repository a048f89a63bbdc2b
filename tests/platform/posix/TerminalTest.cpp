/*
 * Checks that terminals are told apart from files and pipes, and that progress lines are drawn
 * only on a terminal. A PseudoTerminal supplies the stream to write to, a width that can change
 * midway and the exact bytes received, so the escape sequences are compared as well as the text.
 */
#include "platform/Terminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/ConsoleUserInterface.h"
#include "platform/posix/PseudoTerminal.h"

namespace levelizer {
namespace {

using testing::PseudoTerminal;

TEST(Terminal, APseudoTerminalIsOneAndAFileOrPipeIsNot) {
    PseudoTerminal terminal(57);
    EXPECT_TRUE(IsTerminal(terminal.Stream()));
    EXPECT_EQ(TerminalColumns(terminal.Stream()), 57);
    // The width must be asked for anew on each call; a remembered 57 would fail here.
    terminal.Resize(132);
    EXPECT_EQ(TerminalColumns(terminal.Stream()), 132);

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(IsTerminal(file));
    EXPECT_EQ(TerminalColumns(file), std::nullopt);
    std::fclose(file);

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::FILE* pipeEnd = fdopen(ends[1], "w");
    EXPECT_FALSE(IsTerminal(pipeEnd));
    // The stream owns the write end and closes it, so only the read end is closed by hand.
    std::fclose(pipeEnd);
    close(ends[0]);
}

// What the terminal gets: each progress line replaces the one before and never reaches the last
// column, at the width the terminal has when the line is drawn.
TEST(ConsoleProgress, EveryLineIsCutToTheTerminalsWidthAsItIsNow) {
    PseudoTerminal terminal(30);
    {
        ConsoleUserInterface ui(terminal.Stream());
        ui.ShowProgress("Levelizer: writing rows: 4096 of 1000000 records balanced");
        terminal.Resize(20);
        ui.ShowProgress("Levelizer: writing rows: 8192 of 1000000 records balanced");
        terminal.Resize(100);
        ui.ShowProgress("Levelizer: closing");
        ui.EndProgress("Levelizer: 1000000 records read, and a summary longer than twenty");
    }
    // A carriage return and ESC [K go before each line except the first, wiping the one it
    // replaces. At 30 columns 29 characters remain, up to "4096"; at 20 columns 19 remain,
    // including the blank after "writing". Only the closing line ends in a newline.
    EXPECT_EQ(terminal.Screen(),
              "Levelizer: writing rows: 4096"
              "\r\033[KLevelizer: writing "
              "\r\033[KLevelizer: closing"
              "\r\033[KLevelizer: 1000000 records read, and a summary longer than twenty\n");
}

TEST(ConsoleProgress, NothingAwayFromATerminal) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        ConsoleUserInterface ui(file);
        ui.ShowProgress("Levelizer: writing rows");
        ui.EndProgress("Levelizer: 3 records read");
    }
    // The position in the stream counts buffered bytes too, so 0 means that nothing was written at
    // all.
    EXPECT_EQ(std::ftell(file), 0);
    std::fclose(file);
}

}  // namespace
}  // namespace levelizer
