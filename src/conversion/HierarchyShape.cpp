#include "conversion/HierarchyShape.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace levelizer {

namespace {

// The balancing takes at most this many steps up a chain.
constexpr int kStepLimit = RunState::kPathEntries - 1;
// Chain lengths are only told apart up to one past the limit.
constexpr int kBeyondLimit = kStepLimit + 1;
constexpr int kOnPath = -1;

bool NamesNoParent(bool bTwoPartKey, std::string_view key) {
    return key.empty() || (bTwoPartKey && key.front() == ',');
}

}  // namespace

HierarchyShape MeasureHierarchyShape(RunState& state) {
    // steps[r]: how many walk steps start at record r before the walk stops (0 for a top
    // record), capped at kBeyondLimit. Ancestors are looked up under the record's own context,
    // and a record found that way has that very context, so the count belongs to the record.
    std::unordered_map<const ChildParent*, int> steps;
    steps.reserve(static_cast<std::size_t>(state.colChildParents.Count()));
    std::unordered_set<std::string> orphans;
    std::vector<const ChildParent*> path;
    HierarchyShape shape;

    for (const auto& shared : state.colChildParents) {
        const ChildParent* current = shared.get();
        path.clear();
        int base = 0;  // steps of whatever ended the chain below the path
        for (;;) {
            const auto known = steps.find(current);
            if (known != steps.end()) {
                base = known->second == kOnPath ? kBeyondLimit : known->second;
                break;
            }
            if (NamesNoParent(state.bTwoPartKey, current->Parent())) {
                steps.emplace(current, 0);
                break;
            }
            steps.emplace(current, kOnPath);
            path.push_back(current);
            const std::string_view parentKey =
                LookupKey(state.bContext, current->Context(), current->Parent(), state.lookupKey);
            const auto parent = state.dictChildren.find(parentKey);
            if (parent == state.dictChildren.end()) {
                orphans.emplace(parentKey);
                break;
            }
            current = parent->second.get();
        }
        // Walking back down, each record takes one step more than the one above it.
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            base = std::min(base + 1, kBeyondLimit);
            steps[*it] = base;
        }
        if (steps[shared.get()] > kStepLimit) ++shape.walksCut;
    }
    shape.orphanParents = static_cast<std::int64_t>(orphans.size());
    return shape;
}

}  // namespace levelizer
