#include "platform/TerminalText.h"

#include <gtest/gtest.h>

namespace levelizer {
namespace {

TEST(TerminalText, ControlCharactersBecomeVisibleEscapes) {
    struct Case {
        std::string text, shown;
    } cases[] = {
        {"RND", "RND"},
        {"Zürich > Genève", "Zürich > Genève"},
        {"A\r\nB", "A\\x0D\\x0AB"},
        {"\x1b]0;owned\x07", "\\x1B]0;owned\\x07"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"del\x7f", "del\\x7F"},
        // C1 controls as UTF-8: the CSI U+009B and NEL U+0085; U+00A0 stays.
        {"a\xc2\x9b"
         "2J\xc2\x85\xc2\xa0",
         "a\\u009B2J\\u0085\xc2\xa0"},
        // A lone byte that starts no sequence is left for the terminal to replace.
        {"\xc2", "\xc2"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShownOnTerminal(c.text), c.shown) << c.shown;
}

// The last column stays free, and a character of several bytes is never split.
TEST(TerminalText, FitToColumnsLeavesTheLastColumnFree) {
    struct Case {
        std::string_view text;
        int columns;
        std::string_view fitted;
    } cases[] = {
        {"writing rows", 80, "writing rows"},
        {"writing rows", 13, "writing rows"},
        {"writing rows", 12, "writing row"},
        {"Ebenen\xc3\xa4 rows", 8, "Ebenen\xc3\xa4"},
        {"\xc3\xa4\xc3\xa4\xc3\xa4", 3, "\xc3\xa4\xc3\xa4"},
        {"rows", 1, ""},
        {"rows", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitToColumns(c.text, c.columns), c.fitted) << c.text << " at " << c.columns;
}

}  // namespace
}  // namespace levelizer
