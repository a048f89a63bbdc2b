#pragma once

#include <span>
#include <string_view>

#include "conversion/RunState.h"
#include "records/ChildParent.h"

namespace levelizer {

// Lays one record out over the run's iLevelCount levels in `cells` (at least
// state.cells.Count() views, at the cell positions of LevelCells): its ancestors from the top
// down, then the record itself, repeated on the levels below its own, each level with its
// marker. Returns true when the record yields an output row: always for a record that is
// nobody's parent, for the others only with IncludeParents.
//
// `record` is one of state.colChildParents, entered by AddSourceRow, and the parent links have
// been made since the last row (LinkParents). Reads the hierarchy, the links and the flags of
// `state`; writes only `cells`, arrPath and the lookup-key room. The walk up the parent chain
// stops after 299 steps, so loops and very deep chains end.
//
// The views show the records' own texts, the texts the links keep and constant markers, so
// they stay valid for as long as the hierarchy is neither changed nor linked again, and a row
// can be written from them without a copy. Cells it does not write keep their views (the
// description cells without descriptions).
bool BalanceRecordInto(RunState& state, const ChildParent& record,
                       std::span<std::string_view> cells);

}  // namespace levelizer
