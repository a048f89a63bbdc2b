#pragma once

#include "conversion/RunState.h"

namespace levelizer {

// Makes the parent links of a run's records (state.links), once all rows are entered (the source
// reading ends with it): each record's parent, found by its parent lookup key exactly, through the
// collection's own key index (a key equal to a record's key folds alike, and only one record
// has each folded key); whether each record is inner, that is, named as parent by some row,
// also a row that gave no record; the parent keys that are the child lookup key of no record
// (state.otherParentKeys), with the count of those that records other than tops name; and,
// where they hold, the topmost ancestors of every record.
//
// Linear in the number of records. The records are gone through in serial order, and the
// look-ups of each record's parent are started a few records ahead, so that their fetches
// from memory overlap.
//
// The links are a picture of the records as they are when made: a row entered or a record's
// text set afterwards is seen only once the links are made again.
void LinkParents(RunState& state);

// What reads the links (the balancing, the hierarchy's shape, the problem records) checks
// first that they were made for every record entered: an InternalFault otherwise, rather than
// a read beyond them.
void RequireLinks(const RunState& state);

}  // namespace levelizer
