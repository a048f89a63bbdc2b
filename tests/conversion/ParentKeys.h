#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "conversion/LinkParents.h"
#include "conversion/RunState.h"

namespace levelizer::testing {

// Every parent lookup key of the source, each once, as the parent links tell them: the lookup
// key of each inner record and each parent key that is no record's key. The links must have
// been made since the last row.
inline std::set<std::string> ParentKeys(const RunState& state) {
    RequireLinks(state);
    std::set<std::string> keys;
    std::string buffer;
    const ChildParents& records = state.records;
    for (const auto& record : records)
        if (state.links.inner[static_cast<std::size_t>(records.SerialOf(*record))] != 0)
            keys.emplace(LookupKey(state.hasContext, record->Context(), record->Child(), buffer));
    for (std::uint32_t id = 0; id < state.otherParentKeys.Size(); ++id)
        keys.emplace(state.otherParentKeys.Text(id));
    // No key is counted twice: an inner record's key is never among the other parent keys.
    EXPECT_EQ(keys.size(),
              static_cast<std::size_t>(state.links.innerCount) + state.otherParentKeys.Size());
    return keys;
}

inline bool IsParentKey(const RunState& state, std::string_view key) {
    return ParentKeys(state).contains(std::string(key));
}

}  // namespace levelizer::testing
