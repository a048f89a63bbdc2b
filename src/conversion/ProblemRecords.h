#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conversion/RunState.h"
#include "conversion/WalkOutcomes.h"

namespace levelizer {

// What a person needs to mend a hierarchy whose balanced table looks odd: neither of these
// leaves a trace in the output that says which record is at fault.
//
// - A missing parent: a parent key that records name but that is the child of no record. The
//   branch under it hangs from level 1 under a key that gets no row.
// - A cut walk: a record whose walk up the parent chain was cut at the step limit, because it
//   runs into a loop or up a chain deeper than the limit.
// - A record below the levels: one with at least as many ancestors as the run has levels, so
//   that its ancestors fill every level and it stands on none of its own; only its key columns
//   name it.
struct ProblemRecord {
    enum class Kind { kMissingParent, kLoop, kLongChain, kBelowLevels };
    Kind kind = Kind::kMissingParent;
    std::string context;
    // A missing parent: that key (and no parent key). A cut walk: the record's key and its
    // parent key.
    std::string key;
    std::string parentKey;
    // How many records' walks go through the key: the records of a missing parent's branch; for
    // a cut walk the record itself and every record whose walk passes it (for a member of a
    // loop, every record that runs into the loop).
    std::int64_t recordsAffected = 0;
    // What the walk ran through, as keys joined by " > ", shortened when long (a "(N more)" in
    // place of the keys left out): a loop from where the walk enters it round to that key again,
    // or a chain from the record up to its top. Empty for a missing parent.
    std::string path;
    // The steps of the chain up to its top; 0 for a loop and a missing parent.
    std::int64_t chainSteps = 0;
    // A record below the levels: the level it would stand on (its ancestors plus one); the
    // path then holds the ancestors that did not fit either, from the topmost of them down to
    // the record's parent (empty when only the record itself fell below).
    std::int64_t level = 0;
};

// Both kinds, each ordered by records affected, most first, then by where they first come in
// the source, so that the first few are those that matter most.
//
// The records below the levels are ordered deepest first, then by their place in the source;
// there can be as many of them as records, so only the first few may be kept, with the count
// of all of them beside.
struct ProblemRecords {
    std::vector<ProblemRecord> missingParents;
    std::vector<ProblemRecord> cutWalks;
    std::vector<ProblemRecord> belowLevels;
    std::int64_t belowLevelsTotal = 0;
    std::int64_t levelCount = 0;  // the run's
    bool empty() const {
        return missingParents.empty() && cutWalks.empty() && belowLevelsTotal == 0;
    }
    std::int64_t Total() const {
        return static_cast<std::int64_t>(missingParents.size() + cutWalks.size()) +
               belowLevelsTotal;
    }
};

// Finds them from where the walks of the run end (MeasureWalks of the same state, whose links
// must have been made for every record: a fault otherwise): a few linear passes, and texts
// copied only for the problems found. Agrees with the counts of MeasureHierarchyShape: one
// missing parent per parent key it counts, one cut walk per walk it counts. `belowLevelsKept`:
// how many records below the levels to keep, the deepest first.
ProblemRecords FindProblemRecords(const RunState& state, const WalkOutcomes& walks,
                                  std::size_t belowLevelsKept);

}  // namespace levelizer
