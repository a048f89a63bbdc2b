#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/HierarchyShape.h"

namespace levelizer {

// "1 row", "2 rows": a count with the word that goes with it.
std::string CountOf(std::int64_t count, std::string_view one, std::string_view many);

// What the summary of a complete run tells a person at a terminal.
struct RunSummaryFacts {
    std::int64_t recordsRead = 0;
    std::int64_t rowsWritten = 0;
    // Why the table holds fewer rows than were written; empty when it holds them all.
    std::string leftOut;
    HierarchyShape shape;
    // The rows the output table held before the run, where they were counted.
    std::optional<std::int64_t> rowsBefore;
    // The terminal the summary is for: how wide, and whether it shows block characters.
    int columns = 80;
    bool blockCharacters = false;
};

// The summary's lines, the last without a line end: the counts, the rows the table held
// before, how deep the hierarchy is with what falls below the level count, and the records
// per level as a chart.
std::string RunSummaryText(const RunSummaryFacts& facts);

}  // namespace levelizer
