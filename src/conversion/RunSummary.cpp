#include "conversion/RunSummary.h"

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
    return text;
}

}  // namespace levelizer
