#pragma once

#include <string_view>

#include "conversion/RunState.h"

namespace levelizer {

// Enters the four texts of one source row into the run's hierarchy: a record under the child
// lookup key in colChildParents and dictChildren when the child key differs from the parent
// key, and the parent lookup key in dictParents in every case (also when it is empty).
//
// Errors: 457 when a record under the same child lookup key (letter case ignored) exists; 5
// when, with single-part keys and no context, the child key is empty and the parent key is not
// (such a row cannot be found again by its key). Both name the row's keys.
void AddSourceRow(RunState& state, std::string_view childKey, std::string_view parentKey,
                  std::string_view description, std::string_view context);

}  // namespace levelizer
