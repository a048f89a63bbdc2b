#pragma once

#include "conversion/RunState.h"

namespace levelizer {

// Makes the parent links of a run's records (state.links) unless they are up to date with the
// rows entered: each record's parent, found by its parent lookup key exactly, through the
// collection's own key index (a key equal to a record's key folds alike, and only one record
// has each folded key); whether each record is inner, that is, named as parent by some row,
// also a row that gave no record; the parent keys that are the child lookup key of no record
// (state.otherParentKeys), with the count of those that records other than tops name; and,
// where they hold, the topmost ancestors of every record.
//
// Linear in the number of records. The records are gone through in serial order, and the
// look-ups of each record's parent are started a few records ahead, so that their fetches
// from memory overlap.
void LinkParents(RunState& state);

}  // namespace levelizer
