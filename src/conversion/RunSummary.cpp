#include "conversion/RunSummary.h"

#include "conversion/DepthChart.h"

namespace levelizer {

std::string CountOf(std::int64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string RunSummaryText(const RunSummaryFacts& facts) {
    std::string text = "Levelizer: " + CountOf(facts.recordsRead, "record", "records") + " read, " +
                       CountOf(facts.rowsWritten, "row", "rows") + " written";
    if (!facts.leftOut.empty()) text += " (" + facts.leftOut + ")";
    text +=
        ", " +
        CountOf(facts.shape.walksCut, "walk cut at the step limit", "walks cut at the step limit") +
        ", " +
        CountOf(facts.shape.orphanParents, "parent that is the child of no record",
                "parents that are the child of no record");
    // A run adds to the table and never empties it: a second run of the same source doubles
    // every row, and nothing else would say so.
    if (facts.rowsBefore && *facts.rowsBefore > 0)
        text += "\nNote: the output table held " + CountOf(*facts.rowsBefore, "row", "rows") +
                " before this run; " + (*facts.rowsBefore == 1 ? "it was" : "they were") + " kept.";

    // The level count is the one choice every run makes: what it cuts off leaves no trace in
    // the table but the key columns.
    const HierarchyShape& shape = facts.shape;
    const std::int64_t deepest = shape.DeepestLevel();
    if (deepest == 0) return text;
    const std::int64_t below = shape.RecordsBelowLevels();
    const std::string levels = CountOf(shape.levelCount, "level", "levels");
    text += "\nDepth: " + CountOf(deepest, "level", "levels") + " deep";
    if (below == 0)
        text += ", within the " + levels + ".";
    else
        text += "; " + CountOf(below, "record stands", "records stand") + " below the " + levels +
                ", on no level of " + (below == 1 ? "its" : "their") + " own: raise /l to " +
                std::to_string(deepest) + " to keep " + (below == 1 ? "it." : "them.");
    const std::string chart = DepthChartText(shape, facts.columns, facts.blockCharacters);
    if (!chart.empty()) text += "\n" + chart.substr(0, chart.size() - 1);
    return text;
}

}  // namespace levelizer
