#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/RunState.h"
#include "records/ChildParent.h"

namespace levelizer {

// One ancestor found by a walk up the parent chain: the record with that serial, or, for
// `keyOnly`, the parent key of that record, which is the child of no record. The texts are
// taken from the records only for the levels they stand on.
struct PathEntry {
    std::int32_t serial = 0;
    bool keyOnly = false;
};

// What balancing one record after another writes as it goes, owned by whoever balances (the
// balancing thread of the write loop), so that the run's hierarchy is only read. Made once and
// reused for every record.
struct BalanceScratch {
    // One entry for each step a walk may take, and entry 0, which is unused.
    static constexpr std::size_t kPathEntries = kWalkStepLimit + 1;

    // The ancestors of the record being balanced by the walk that looks each one up; entry d
    // is the one found at walk step d.
    std::vector<PathEntry> path = std::vector<PathEntry>(kPathEntries);
    // Buffers to build a lookup key under the walking record's context, and to fold it for its
    // look-up.
    std::string lookupKey;
    std::string foldedKey;
};

// Lays one record out over the run's levelCount levels in `cells` (at least
// state.cells.Count() views, at the cell positions of LevelCells): its ancestors from the top
// down, then the record itself, repeated on the levels below its own, each level with its
// marker. Returns true when the record yields an output row: always for a record that is
// nobody's parent, for the others only with includeParents.
//
// `record` is one of state.records, entered by AddSourceRow, and the parent links have
// been made since the last row (LinkParents). `state` is only read; what the walk needs as it
// goes is written in `scratch`, the layout only in `cells`. The walk up the parent chain stops
// after kWalkStepLimit steps, so loops and very deep chains end.
//
// The views show the records' own texts, the texts the links keep and constant markers, so
// they stay valid for as long as the hierarchy is neither changed nor linked again, and a row
// can be written from them without a copy. Cells it does not write keep their views (the
// description cells without descriptions).
bool BalanceRecordInto(const RunState& state, BalanceScratch& scratch, const ChildParent& record,
                       std::span<std::string_view> cells);

}  // namespace levelizer
