#include "conversion/DepthChart.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/TerminalText.h"

namespace levelizer {

namespace {

// More levels than this are shown in groups of neighbouring levels.
constexpr std::int64_t kMostLines = 12;
// Bars shorter than this would tell nothing apart.
constexpr int kShortestBar = 8;

struct Group {
    std::int64_t first = 0, last = 0;
    std::int64_t records = 0;
};

std::string Label(const Group& group) {
    if (group.first == group.last) return "level " + std::to_string(group.first);
    return "levels " + std::to_string(group.first) + "-" + std::to_string(group.last);
}

// Neighbouring levels of equal span, none of them across the cut after the level count, so
// that the line of the cut falls between two groups.
std::vector<Group> Groups(const HierarchyShape& shape) {
    const std::int64_t deepest = shape.DeepestLevel();
    const std::int64_t span = (deepest + kMostLines - 1) / kMostLines;
    std::vector<Group> groups;
    for (std::int64_t level = 1; level <= deepest;) {
        Group group{level, std::min(deepest, level + span - 1), 0};
        if (group.first <= shape.levelCount && group.last > shape.levelCount)
            group.last = shape.levelCount;
        for (std::int64_t n = group.first; n <= group.last; ++n)
            group.records += shape.recordsAtLevel[static_cast<std::size_t>(n)];
        groups.push_back(group);
        level = group.last + 1;
    }
    return groups;
}

}  // namespace

std::string DepthChartText(const HierarchyShape& shape, int columns, bool blockCharacters) {
    const std::int64_t deepest = shape.DeepestLevel();
    if (deepest == 0) return {};
    const std::vector<Group> groups = Groups(shape);

    std::size_t labelWidth = 0, countWidth = 0;
    std::int64_t most = 1;
    for (const Group& group : groups) {
        labelWidth = std::max(labelWidth, Label(group).size());
        countWidth = std::max(countWidth, std::to_string(group.records).size());
        most = std::max(most, group.records);
    }
    // "  label  bar count", the last column left free.
    const int space = columns - 1 - static_cast<int>(2 + labelWidth + 2 + 1 + countWidth);
    const int barWidth = std::max(kShortestBar, std::min(space, 40));
    const std::string block = blockCharacters ? "\u2588" : "#";

    const std::string levels = std::to_string(shape.levelCount);
    std::string text =
        deepest > shape.levelCount
            ? "Records per level; /l " + levels + " keeps levels 1 to " + levels + ":\n"
            : "Records per level, all within /l " + levels + ":\n";
    for (const Group& group : groups) {
        const std::string label = Label(group);
        text += "  " + label + std::string(labelWidth - label.size() + 2, ' ');
        // Every level that holds a record gets at least one block.
        const std::int64_t length =
            group.records == 0 ? 0 : std::max<std::int64_t>(1, group.records * barWidth / most);
        for (std::int64_t i = 0; i < length; ++i) text += block;
        text += std::string(static_cast<std::size_t>(barWidth - length) + 1, ' ');
        const std::string count = std::to_string(group.records);
        text += std::string(countWidth - count.size(), ' ') + count + "\n";
        if (group.last == shape.levelCount && deepest > shape.levelCount)
            text += "  " + std::string(labelWidth, '-') + "  below level " + levels +
                    ": no level of their own\n";
    }
    // However narrow the terminal, no line wraps.
    std::string fitted;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        fitted += FitToColumns(std::string_view(text).substr(start, end - start), columns);
        fitted += '\n';
        start = end + 1;
    }
    return fitted;
}

}  // namespace levelizer
