#pragma once

#include "conversion/RunState.h"
#include "records/ChildParent.h"

namespace levelizer {

// Lays one record out over the run's iLevelCount levels in state.LevelBuffer: its ancestors
// from the top down, then the record itself, repeated on the levels below its own, each level
// with its marker. Returns true when the record yields an output row: always for a record
// that is nobody's parent, for the others only with IncludeParents.
//
// `record` is one of state.colChildParents, entered by AddSourceRow, and the parent links have
// been made since the last row (LinkParents; Error 9 otherwise). Reads the hierarchy, the links
// and the flags of `state`; writes only LevelBuffer, arrPath and the lookup-key room. The walk
// up the parent chain stops after 299 steps, so loops and very deep chains end.
bool BalanceRecord(RunState& state, const ChildParent& record);

}  // namespace levelizer
