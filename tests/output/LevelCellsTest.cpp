/*
 * Checks how a level count is read from setting text and how the number is then accepted or
 * refused. The first three tests put text through the parsing step, looking at values, error
 * numbers and the length of the message; the last gives integers to LevelCells. The limits differ:
 * the text 32766 parses, yet LevelCells refuses 32766 levels as an overflow.
 */
#include "output/LevelCells.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/Error.h"
#include "platform/ExpectError.h"

namespace levelizer {
namespace {

using testing::ErrorNumberOf;

// One is added before rounding and taken off after, so a tie ends on an odd count: 2.5 becomes
// 3.5, 4, then 3, while 1.5 becomes 2.5, 2, then 1. The long fraction just above 1.5 must give 2;
// a double could not tell it from 1.5.
TEST(LevelCountText, NumberPlusOneRoundedHalfToEvenLessOne) {
    struct Case {
        const char* text;
        int levels;
    } cases[] = {
        {"3", 3},
        {"2.5", 3},
        {"1.5", 1},
        {"-1", -1},
        {"32766", 32766},
        {"0", 0},
        {"0.5", 1},
        {"-0.5", -1},
        {"-1.5", -1},
        {"-2.5", -3},
        {"2.4", 2},
        {"2.6", 3},
        {"2.50001", 3},
        {"1.49999", 1},
        {"-0.6", -1},
        {"-0.4", 0},
        {"  3  ", 3},
        {"+3", 3},
        {"3.0", 3},
        {"-32769", -32769},
        {"32765.5", 32765},
        {"32766.4", 32766},
        {"-32768.5", -32769},
        {"-32769.5", -32769},  // -32768.5: the even neighbour is still in range
        {"1.500000000000000000000000000001", 2},
        {"000000000000000000000000000000000000000000000003", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(LevelCountFromText(c.text), c.levels) << c.text;
}

// The 16-bit limit holds for the rounded sum, so 32767 fails as 32768. Text that is no number is a
// type mismatch however many digits come first.
TEST(LevelCountText, OverflowAndTypeMismatch) {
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
        EXPECT_EQ(ErrorNumberOf([&] { LevelCountFromText(c.text); }), c.number)
            << c.text.substr(0, 40);
}

TEST(LevelCountText, LongTextIsCutShortInTheMessage) {
    std::string text(5000, 'x');
    try {
        LevelCountFromText(text);
        FAIL();
    } catch (const Error& e) {
        EXPECT_LT(e.Text().size(), 200u);
        EXPECT_NE(e.Text().find("the depth setting"), std::string::npos);
    }
}

// The host sizes its buffer by three cells for one level more than the run has; a count whose
// buffer does not fit 16 bits, or that leaves no level, is refused.
TEST(LevelCells, OneCheckOfTheLevelCount) {
    // 10921 levels need 3 * 10922 = 32766, which fits; 10922 need 32769. The range is judged
    // first: -10923 gives -32766 and is refused for having no level, -10924 gives -32769 and
    // overflows.
    struct Case {
        int levels;
        std::optional<ErrorNumber> number;  // none: accepted
        std::size_t cells;
    } cases[] = {
        {1, std::nullopt, 4},
        {3, std::nullopt, 10},
        {10921, std::nullopt, 32764},
        {10922, Error::kOverflow, 0},
        {32766, Error::kOverflow, 0},
        {0, Error::kInvalidArgument, 0},
        {-1, Error::kInvalidArgument, 0},
        {-10923, Error::kInvalidArgument, 0},
        {-10924, Error::kOverflow, 0},
        {-32769, Error::kOverflow, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorNumberOf([&] { LevelCells{c.levels}; }), c.number) << c.levels;
        if (!c.number) {
            const LevelCells cells(c.levels);
            EXPECT_EQ(cells.LevelCount(), c.levels);
            EXPECT_EQ(cells.Count(), c.cells);
            // The child prefix takes the last cell: index 9 of the 10 for three levels.
            EXPECT_EQ(cells.ChildPrefix(), c.cells - 1);
        }
    }
}

}  // namespace
}  // namespace levelizer
