#pragma once

#include <string>
#include <string_view>

#include "conversion/RunState.h"
#include "records/ChildParents.h"

namespace levelizer {

// Enters the four texts of one source row into the run's hierarchy: a record under the child
// lookup key in records (which childIndex views) when the child key differs from the
// parent key; otherwise the parent lookup key is kept in rowsWithoutRecordParents, as a parent
// key all the same (also when it is empty). The parent links made after the last row
// (LinkParents) tell every parent key.
//
// Errors: 457 when a record under the same child lookup key (letter case ignored) exists; 5
// when, with single-part keys and no context, the child key is empty and the parent key is not
// (such a row cannot be found again by its key). Both name the row's keys.
void AddSourceRow(RunState& state, std::string_view childKey, std::string_view parentKey,
                  std::string_view description, std::string_view context);

// The hash that entering a row looks its child key up by. A caller that holds rows back for a
// while makes it when a row comes (HashSourceRow), starts fetching the part of the index it
// leads to (PrefetchSourceRow), and enters the row later with it; the hash does not depend on
// anything entered meanwhile.
struct SourceRowHashes {
    bool record = false;  // the row gives a record: its child key differs from its parent key
    ChildParents::KeyHash childKey;  // of the child lookup key in records
};

// `buffer` is where a lookup key with a context is built.
SourceRowHashes HashSourceRow(const RunState& state, std::string_view childKey,
                              std::string_view parentKey, std::string_view context,
                              std::string& buffer);
void PrefetchSourceRow(const RunState& state, const SourceRowHashes& hashes);
// AddSourceRow with the row's hashes made by HashSourceRow.
void AddSourceRow(RunState& state, std::string_view childKey, std::string_view parentKey,
                  std::string_view description, std::string_view context,
                  const SourceRowHashes& hashes);

}  // namespace levelizer
