#pragma once

#include <cstdint>

#include "conversion/RunState.h"

namespace levelizer {

// Two facts about a hierarchy that a person watching a run wants in its summary, because
// neither leaves a trace in the output: how many records' walks up the parent chain were cut at
// the step limit (loops and chains deeper than the limit), and how many distinct parents that
// records name are the child of no record (they head a branch at level 1 but get no row).
struct HierarchyShape {
    std::int64_t walksCut = 0;
    std::int64_t orphanParents = 0;
};

// Linear in the number of records: every record's chain length is found once and shared with
// the records below it. Follows the parent links of `state`, which must have been made
// (LinkParents), and reads no key text.
HierarchyShape MeasureHierarchyShape(const RunState& state);

}  // namespace levelizer
