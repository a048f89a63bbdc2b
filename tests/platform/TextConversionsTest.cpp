/*
 * Checks how text settings become booleans, decimal digit strings and 16-bit integers, and which
 * error number a refused text raises. Tables of literal cases drive the accepting tests, and each
 * failure message carries the text that caused it. Refusals show up in two ways: the boolean and
 * integer conversions throw an Error, while the decimal parser returns an empty result.
 */
#include "platform/TextConversions.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Error.h"
#include "platform/ExpectError.h"

namespace levelizer {
namespace {

using testing::ErrorNumberOf;

TEST(BooleanText, WordsInAnyCaseAndNumbers) {
    struct Case {
        const char* text;
        // A number is true unless it is exactly zero, with no rounding first: "-0.001" is true,
        // while "-0" and "0.000" are false.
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
        // Zeros that carry no value are dropped: "-12.50" gives "12" and "5", but "0.000100" keeps
        // its leading fraction zeros as "0001". Zero leaves both strings empty and loses its sign.
        const char* fraction;
    } cases[] = {
        {"3", false, "3", ""},       {"-12.50", true, "12", "5"},     {"+007", false, "7", ""},
        {".5", false, "", "5"},      {"5.", false, "5", ""},          {"  -0.0  ", false, "", ""},
        {"\t42\t", false, "42", ""}, {"0.000100", false, "", "0001"},
    };
    for (const auto& c : cases) {
        auto number = ParseDecimalText(c.text);
        // Stops the test here, since the lines below dereference the result.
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

TEST(RoundedInt16Text, WithoutAddendRoundsTheNumberItself) {
    // Ties go to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4.
    EXPECT_EQ(RoundedInt16FromText("2.5", 0, "x"), 2);
    EXPECT_EQ(RoundedInt16FromText("3.5", 0, "x"), 4);
    EXPECT_EQ(RoundedInt16FromText("32767", 0, "x"), 32767);
    // The range applies after rounding: -32768.4 becomes -32768 and fits, whereas -32768.6 would
    // become -32769 and overflows.
    EXPECT_EQ(RoundedInt16FromText("-32768.4", 0, "x"), -32768);
    EXPECT_EQ(ErrorNumberOf([] { RoundedInt16FromText("-32768.6", 0, "x"); }), Error::kOverflow);
}

}  // namespace
}  // namespace levelizer
