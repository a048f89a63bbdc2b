#include "conversion/HierarchyShape.h"

#include <algorithm>
#include <vector>

#include "conversion/LinkParents.h"

namespace levelizer {

namespace {

// The balancing takes at most this many steps up a chain.
constexpr int kStepLimit = RunState::kPathEntries - 1;
// Chain lengths are only told apart up to one past the limit.
constexpr std::int16_t kBeyondLimit = kStepLimit + 1;
constexpr std::int16_t kUnknown = -2;
constexpr std::int16_t kOnPath = -1;

}  // namespace

HierarchyShape MeasureHierarchyShape(const RunState& state) {
    RequireLinks(state);
    const ParentLinks& links = state.links;
    const std::vector<std::int32_t>& parentOf = links.parent;

    // steps[r]: how many walk steps start at record r before the walk stops (0 for a top
    // record), capped at kBeyondLimit. The links are those of each record's own context, and a
    // record found that way has that very context, so the count belongs to the record.
    std::vector<std::int16_t> steps(parentOf.size(), kUnknown);
    std::vector<std::int32_t> path;
    HierarchyShape shape;

    for (std::size_t start = 0; start < parentOf.size(); ++start) {
        auto current = static_cast<std::int32_t>(start);
        path.clear();
        std::int16_t base = 0;  // steps of whatever ended the chain below the path
        for (;;) {
            const std::int16_t known = steps[static_cast<std::size_t>(current)];
            if (known != kUnknown) {
                base = known == kOnPath ? kBeyondLimit : known;
                break;
            }
            const std::int32_t up = parentOf[static_cast<std::size_t>(current)];
            if (up == ParentLinks::kTop) {
                steps[static_cast<std::size_t>(current)] = 0;
                break;
            }
            steps[static_cast<std::size_t>(current)] = kOnPath;
            path.push_back(current);
            if (up == ParentLinks::kNoRecord) break;
            current = up;
        }
        // Walking back down, each record takes one step more than the one above it.
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            base = std::min<std::int16_t>(static_cast<std::int16_t>(base + 1), kBeyondLimit);
            steps[static_cast<std::size_t>(*it)] = base;
        }
        if (steps[start] > kStepLimit) {
            ++shape.walksCut;
        } else {
            const auto level = static_cast<std::size_t>(steps[start]) + 1;
            if (shape.recordsAtLevel.size() <= level) shape.recordsAtLevel.resize(level + 1, 0);
            ++shape.recordsAtLevel[level];
        }
    }
    shape.orphanParents = links.orphanParents;
    shape.levelCount = state.iLevelCount;
    return shape;
}

std::int64_t HierarchyShape::DeepestLevel() const {
    return recordsAtLevel.empty() ? 0 : static_cast<std::int64_t>(recordsAtLevel.size()) - 1;
}

std::int64_t HierarchyShape::RecordsBelowLevels() const {
    std::int64_t below = 0;
    for (std::size_t level = static_cast<std::size_t>(std::max<std::int64_t>(levelCount, 0)) + 1;
         level < recordsAtLevel.size(); ++level)
        below += recordsAtLevel[level];
    return below;
}

}  // namespace levelizer
