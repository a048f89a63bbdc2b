#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "conversion/RunState.h"

namespace levelizer::testing {

// The parent set's keys, for comparing with the keys expected; each key is held once.
inline std::set<std::string> ParentKeys(const RunState& state) {
    std::set<std::string> keys;
    for (const std::string_view key : state.dictParents.Keys()) keys.emplace(key);
    EXPECT_EQ(keys.size(), state.dictParents.size());
    return keys;
}

}  // namespace levelizer::testing
