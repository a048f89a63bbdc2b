#include "launch/CommandLineTokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace levelizer {
namespace {

using Tokens = std::vector<std::string>;

TEST(CommandLineTokens, TableOfTexts) {
    struct Case {
        std::string text;
        Tokens tokens;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"/i Src", {"/i", "Src"}},
        {"  /i\t\tSrc  ", {"/i", "Src"}},
        {"/i \"My Table\"", {"/i", "My Table"}},
        {"ab\"c d\"e", {"abc de"}},               // a quoted stretch joins its neighbours
        {"/i \"\" /o Dst", {"/i", "/o", "Dst"}},  // empty quotes give no token
        {"\"\"", {}},
        {"/i Src\" /o Dst", {"/i", "Src /o Dst"}},  // an open quote runs to the end
        {"\"a\tb\"", {"a\tb"}},
        {"a\nb\rc", {"a\nb\rc"}},  // only blank and tab separate
        {"x\"\"y", {"xy"}},
        {"\"\"\"", {}},
        {"a\"\" b", {"a", "b"}},
        {"\xff\xfe /\xc3 \xe2\x82", {"\xff\xfe", "/\xc3", "\xe2\x82"}},  // bytes kept as they are
        {"/N C:\\Runs\\@42", {"/N", "C:\\Runs\\@42"}},
    };
    for (const auto& c : cases) EXPECT_EQ(TokeniseCommandLine(c.text), c.tokens) << c.text;
}

TEST(CommandLineTokens, AtMost28AndTheRestIgnored) {
    std::string text;
    for (int i = 1; i <= 30; ++i) text += "t" + std::to_string(i) + " ";
    Tokens tokens = TokeniseCommandLine(text);
    ASSERT_EQ(tokens.size(), 28u);
    EXPECT_EQ(tokens.front(), "t1");
    EXPECT_EQ(tokens.back(), "t28");

    // The limit counts tokens, not quotes: a 29th token dropped even when it is quoted.
    Tokens exact = TokeniseCommandLine(text.substr(0, text.find("t29")) + "\"/i x\"");
    EXPECT_EQ(exact.size(), 28u);
    EXPECT_EQ(exact.back(), "t28");
}

TEST(CommandLineTokens, VeryLongTokenAndManyTokens) {
    std::string huge(1 << 20, 'a');
    Tokens tokens = TokeniseCommandLine("/i " + huge);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[1].size(), huge.size());

    std::string many;
    for (int i = 0; i < 200000; ++i) many += "/P x ";
    EXPECT_EQ(TokeniseCommandLine(many).size(), 28u);
    EXPECT_EQ(TokeniseCommandLine(many, SIZE_MAX).size(), 400000u);
}

TEST(CommandLineTokens, CharacterPositionsFollowTheSameRules) {
    //                       0123456789012345
    std::string text = "/P a\"b c\"d /x";
    EXPECT_EQ(TokenCharacterPositions(text, {1}), (std::vector<std::size_t>{3, 5, 6, 7, 9}));
    EXPECT_EQ(TokenCharacterPositions(text, {0, 2}), (std::vector<std::size_t>{0, 1, 11, 12}));
    EXPECT_TRUE(TokenCharacterPositions(text, {5}).empty());
    EXPECT_TRUE(TokenCharacterPositions(text, {2}, 2).empty());  // beyond the limit
}

TEST(CommandLineTokens, PasswordValuesAreTheTokensAfterEachP) {
    struct Case {
        Tokens tokens;
        std::vector<std::size_t> positions;
    } cases[] = {
        {{"/P", "secret"}, {1}},
        {{"-P", "/i", "x"}, {1}},
        {{"/P"}, {}},  // no value
        {{"/i", "x", "/P"}, {}},
        {{"/p", "x", "P", "y"}, {}},  // names are case-sensitive; P alone is no switch
        {{"/PP", "x"}, {}},
        {{"/P", "/P", "z"}, {1, 2}},  // a password "/P" makes the next token one too
        {{"/P", "a", "/U", "u", "-P", "b"}, {1, 5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PasswordValuePositions(c.tokens), c.positions) << c.tokens.size();
}

}  // namespace
}  // namespace levelizer
