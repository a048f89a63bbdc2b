#include "platform/TextConversions.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/Error.h"

namespace levelizer {
namespace {

// The number of the error the action raises; none when it raises none.
std::optional<ErrorNumber> ErrorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.Number();
    }
    return std::nullopt;
}

TEST(BooleanText, WordsInAnyCaseAndNumbers) {
    struct Case {
        const char* text;
        bool value;
    } cases[] = {
        {"True", true},   {"true", true},   {"TRUE", true},   {"tRuE", true},   {"1", true},
        {"-1", true},     {"2", true},      {"0.5", true},    {"-0.001", true}, {"False", false},
        {"false", false}, {"FALSE", false}, {"0", false},     {"-0", false},    {"0.000", false},
        {"+0", false},    {" True ", true}, {"\t0\t", false}, {"00", false},
    };
    for (const auto& c : cases) EXPECT_EQ(BooleanFromText(c.text), c.value) << c.text;
}

TEST(BooleanText, AnythingElseIsTypeMismatch) {
    for (const char* text : {"", " ", "yes", "no", "Tru", "Truee", "True False", "1 1", "1,5",
                             "0x1", "on", "\xff\xfe"})
        EXPECT_EQ(ErrorNumberOf([&] { BooleanFromText(text); }), Error::kTypeMismatch) << text;
}

TEST(BooleanText, ErrorNamesTheSettingAndItsText) {
    try {
        BooleanFromText("maybe", "the trusted setting");
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(e.Text().find("the trusted setting"), std::string::npos) << e.Text();
        EXPECT_NE(e.Text().find("'maybe'"), std::string::npos) << e.Text();
    }
}

TEST(DecimalText, AcceptsSignFractionAndBlanksOnly) {
    struct Case {
        const char* text;
        bool negative;
        const char* integer;
        const char* fraction;
    } cases[] = {
        {"3", false, "3", ""},       {"-12.50", true, "12", "5"},     {"+007", false, "7", ""},
        {".5", false, "", "5"},      {"5.", false, "5", ""},          {"  -0.0  ", false, "", ""},
        {"\t42\t", false, "42", ""}, {"0.000100", false, "", "0001"},
    };
    for (const auto& c : cases) {
        auto number = ParseDecimalText(c.text);
        ASSERT_TRUE(number) << c.text;
        EXPECT_EQ(number->negative, c.negative) << c.text;
        EXPECT_EQ(number->integerDigits, c.integer) << c.text;
        EXPECT_EQ(number->fractionDigits, c.fraction) << c.text;
    }
    // The separator is "." whatever the locale; no exponent, grouping, hex or inner blanks.
    for (const char* text : {"", ".", "-", "+", "-.", "1,5", "1e3", "1 000", "- 1", "1.2.3", "0x10",
                             "&H10", "1\n", "٣"})
        EXPECT_FALSE(ParseDecimalText(text)) << text;
}

TEST(DepthText, NumberPlusOneRoundedHalfToEven) {
    struct Case {
        const char* text;
        int16_t depth;
    } cases[] = {
        {"3", 4},
        {"2.5", 4},
        {"1.5", 2},
        {"-1", 0},
        {"32766", 32767},
        {"0", 1},
        {"0.5", 2},
        {"-0.5", 0},
        {"-1.5", 0},
        {"-2.5", -2},
        {"2.4", 3},
        {"2.6", 4},
        {"2.50001", 4},
        {"1.49999", 2},
        {"-0.6", 0},
        {"-0.4", 1},
        {"  3  ", 4},
        {"+3", 4},
        {"3.0", 4},
        {"-32769", -32768},
        {"32765.5", 32766},
        {"32766.4", 32767},
        {"-32768.5", -32768},
        {"-32769.5", -32768},  // -32768.5: the even neighbour is still in range
        {"1.500000000000000000000000000001", 3},
        {"000000000000000000000000000000000000000000000003", 4},
    };
    for (const auto& c : cases) EXPECT_EQ(DepthFromText(c.text), c.depth) << c.text;
}

TEST(DepthText, OverflowAndTypeMismatch) {
    struct Case {
        std::string text;
        ErrorNumber number;
    } cases[] = {
        {"32767", Error::kOverflow},
        {"32766.5", Error::kOverflow},  // 32767.5 rounds to the even 32768
        {"-32770", Error::kOverflow},
        {"-32769.6", Error::kOverflow},
        {"9999999999999999999999", Error::kOverflow},
        {std::string(100000, '9'), Error::kOverflow},
        {"-" + std::string(100000, '9') + ".5", Error::kOverflow},
        {"", Error::kTypeMismatch},
        {"abc", Error::kTypeMismatch},
        {"3a", Error::kTypeMismatch},
        {"1e2", Error::kTypeMismatch},
        {"2,5", Error::kTypeMismatch},
        {std::string(100000, '1') + "x", Error::kTypeMismatch},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorNumberOf([&] { DepthFromText(c.text); }), c.number) << c.text.substr(0, 40);
}

TEST(DepthText, LongTextIsCutShortInTheMessage) {
    std::string text(5000, 'x');
    try {
        DepthFromText(text);
        FAIL();
    } catch (const Error& e) {
        EXPECT_LT(e.Text().size(), 200u);
        EXPECT_NE(e.Text().find("the depth setting"), std::string::npos);
    }
}

TEST(RoundedInt16Text, WithoutAddendRoundsTheNumberItself) {
    EXPECT_EQ(RoundedInt16FromText("2.5", 0, "x"), 2);
    EXPECT_EQ(RoundedInt16FromText("3.5", 0, "x"), 4);
    EXPECT_EQ(RoundedInt16FromText("32767", 0, "x"), 32767);
    EXPECT_EQ(RoundedInt16FromText("-32768.4", 0, "x"), -32768);
    EXPECT_EQ(ErrorNumberOf([] { RoundedInt16FromText("-32768.6", 0, "x"); }), Error::kOverflow);
}

}  // namespace
}  // namespace levelizer
