#pragma once

#include <cstdint>
#include <vector>

#include "conversion/RunState.h"
#include "conversion/WalkOutcomes.h"

namespace levelizer {

// Two facts about a hierarchy that a person watching a run wants in its summary, because
// neither leaves a trace in the output: how many records' walks up the parent chain were cut at
// the step limit (loops and chains deeper than the limit), and how many distinct parents that
// records name are the child of no record (they head a branch at level 1 but get no row).
//
// And how deep it is, which decides the level count a user chooses: for each level n, how many
// records stand on it or would, having n - 1 ancestors (a parent that is the child of no record
// counts as one, as it takes level 1 of the rows); walks cut at the step limit are not counted
// there, since they have no depth of their own.
struct HierarchyShape {
    std::int64_t walksCut = 0;
    std::int64_t orphanParents = 0;
    // recordsAtLevel[n] for n from 1 to the deepest level; [0] is unused.
    std::vector<std::int64_t> recordsAtLevel;
    // The run's level count: records on a level below it stand on no level of their own.
    std::int64_t levelCount = 0;

    // The level the deepest record stands on or would, 0 when no walk reaches a top.
    std::int64_t DeepestLevel() const;
    // The records whose level lies below the level count.
    std::int64_t RecordsBelowLevels() const;
};

// The shape of the hierarchy of `state` from where its walks end (MeasureWalks of the same
// state); one pass over the records, reading no key text.
HierarchyShape MeasureHierarchyShape(const RunState& state, const WalkOutcomes& walks);

}  // namespace levelizer
