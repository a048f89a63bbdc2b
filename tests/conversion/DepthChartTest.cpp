/*
 * Checks the text chart of records per level that DepthChartText draws from a HierarchyShape, a
 * width in columns and a choice between # and block characters. Shape builds the input by hand, so
 * no source rows are needed; Lines and Columns take the result apart where a test looks at labels
 * or widths rather than the whole text.
 */
#include "conversion/DepthChart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace levelizer {
namespace {

// Index 0 is a filler so that recordsAtLevel[n] belongs to level n: Shape({1, 8, 4}, 4) holds {0,
// 1, 8, 4}.
HierarchyShape Shape(std::vector<std::int64_t> perLevel, std::int64_t levelCount) {
    HierarchyShape shape;
    shape.recordsAtLevel = {0};
    shape.recordsAtLevel.insert(shape.recordsAtLevel.end(), perLevel.begin(), perLevel.end());
    shape.levelCount = levelCount;
    return shape;
}

// Splits at line feeds and drops them. Text after the last line feed is left out, so only finished
// lines are returned.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Columns a line takes, each UTF-8 character one.
std::size_t Columns(const std::string& line) {
    // Bytes of the form 10xxxxxx continue a character and add nothing: a block character has three
    // bytes but counts once.
    std::size_t columns = 0;
    for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return columns;
}

// The fullest level gets 40 marks and the others their share: where the most is 8, one record gets
// 1 * 40 / 8 = 5 marks and four records get 20.
TEST(DepthChart, OneBarPerLevelWithTheCutMarked) {
    struct Case {
        const char* what;
        HierarchyShape shape;
        bool blocks;
        std::string chart;
    } cases[] = {
        {"within the levels, in ASCII", Shape({1, 8, 4}, 4), false,
         "Records per level, all within /l 4:\n"
         "  level 1  #####                                    1\n"
         "  level 2  ######################################## 8\n"
         "  level 3  ####################                     4\n"},
        {"below the levels, in blocks", Shape({2, 1, 1}, 1), true,
         "Records per level; /l 1 keeps levels 1 to 1:\n"
         "  level 1  \u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"
         "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"
         "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588 2\n"
         "  -------  below level 1: no level of their own\n"
         "  level 2  \u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"
         "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588                     1\n"
         "  level 3  \u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"
         "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588                     1\n"},
        // A level without records (the missing parents' level 1) has no bar; one with a
        // record far fewer than the most still has one block.
        {"an empty level and a tiny one", Shape({0, 1000, 1}, 3), false,
         "Records per level, all within /l 3:\n"
         "  level 1                                              0\n"
         "  level 2  ######################################## 1000\n"
         "  level 3  #                                           1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DepthChartText(c.shape, 80, c.blocks), c.chart);
    }
    EXPECT_EQ(DepthChartText(HierarchyShape{}, 80, false), "");
}

// A deep hierarchy is shown in groups of levels, none across the cut.
TEST(DepthChart, ADeepHierarchyInGroupsOfLevels) {
    // Forty levels cut at 10 come in groups of four, but the third group stops at 9-10 and
    // grouping starts afresh at 11. Labels are trimmed to 13 characters, so 11-14 shows as 11-1
    // and 39-40 as 39-4.
    const std::string chart =
        DepthChartText(Shape(std::vector<std::int64_t>(40, 5), 10), 80, false);
    std::vector<std::string> labels;
    for (const std::string& line : Lines(chart)) labels.push_back(line.substr(0, 13));
    EXPECT_EQ(labels, (std::vector<std::string>{"Records per l", "  levels 1-4 ", "  levels 5-8 ",
                                                "  levels 9-10", "  -----------", "  levels 11-1",
                                                "  levels 15-1", "  levels 19-2", "  levels 23-2",
                                                "  levels 27-3", "  levels 31-3", "  levels 35-3",
                                                "  levels 39-4"}))
        << chart;
}

TEST(DepthChart, NoLineReachesTheLastColumn) {
    for (int columns : {80, 40, 20}) {
        SCOPED_TRACE(columns);
        // The one-line heading of a cut chart, as worded in the first test, would take 44 columns
        // here, too many for the widths 40 and 20.
        const std::string chart = DepthChartText(Shape({1, 20, 300, 4000, 2}, 3), columns, true);
        for (const std::string& line : Lines(chart))
            EXPECT_LT(Columns(line), static_cast<std::size_t>(columns)) << line;
    }
}

}  // namespace
}  // namespace levelizer
