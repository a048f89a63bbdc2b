#pragma once

#include <cstdint>
#include <vector>

#include "conversion/RunState.h"

namespace levelizer {

// Where every record's walk up the parent chain ends, found for all records at once from the
// parent links (each record's parent under its own context, which a record found that way
// shares), without walking: what the summary of a run (HierarchyShape) and the listing of its
// problem records (ProblemRecords) both read.
struct WalkOutcomes {
    // The steps of a walk that is on a loop or runs into one, and so never reaches a top.
    static constexpr std::int32_t kOnOrIntoLoop = -1;

    struct Loop {
        std::vector<std::int32_t> members;  // in walk order
        std::int64_t recordsInto = 0;       // the members and every record that runs into them
    };

    // Per record, by serial: the steps of its walk up to its top, uncut (0 for a top record, 1
    // for one whose parent is the child of no record), or kOnOrIntoLoop.
    std::vector<std::int32_t> steps;
    // Per record: how many records' walks pass it, itself included.
    std::vector<std::int64_t> through;
    // Per record: for a walk into a loop the member it enters by (a member is its own); for a
    // chain the record one step below the top.
    std::vector<std::int32_t> anchor;
    // The loops, and per record the loop it is a member of (-1 for none) and its place there.
    std::vector<Loop> loops;
    std::vector<std::int32_t> loopOf;
    std::vector<std::int32_t> placeInLoop;

    // Whether the record's walk is cut at the step limit (a loop, or a chain deeper than it).
    bool Cut(std::size_t serial) const {
        return steps[serial] == kOnOrIntoLoop || steps[serial] > kWalkStepLimit;
    }
};

// A few linear passes over the parent links of `state`, which must have been made for every
// record (LinkParents; an InternalFault otherwise); reads no key text.
WalkOutcomes MeasureWalks(const RunState& state);

}  // namespace levelizer
