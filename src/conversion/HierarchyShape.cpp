/*
 * Builds a histogram of records by level in one pass over the walk outcomes; depth is then read
 * from its size and the overflow from its tail.
 */
#include "conversion/HierarchyShape.h"

#include <algorithm>
#include <vector>

namespace levelizer {

HierarchyShape MeasureHierarchyShape(const RunState& state, const WalkOutcomes& walks) {
    HierarchyShape shape;
    for (std::size_t serial = 0; serial < walks.steps.size(); ++serial) {
        if (walks.Cut(serial)) {
            ++shape.walksCut;
            continue;
        }
        const auto level = static_cast<std::size_t>(walks.steps[serial]) + 1;
        // Growing only for a record about to be counted keeps the last entry above zero, which
        // DeepestLevel relies on: 3 steps give level 4, size 5, deepest 4.
        if (shape.recordsAtLevel.size() <= level) shape.recordsAtLevel.resize(level + 1, 0);
        ++shape.recordsAtLevel[level];
    }
    shape.orphanParents = state.links.orphanParents;
    shape.levelCount = state.levelCount;
    return shape;
}

std::int64_t HierarchyShape::DeepestLevel() const {
    return recordsAtLevel.empty() ? 0 : static_cast<std::int64_t>(recordsAtLevel.size()) - 1;
}

std::int64_t HierarchyShape::RecordsBelowLevels() const {
    std::int64_t below = 0;
    // Clamped before the cast, as a negative count would wrap to a huge unsigned start.
    for (std::size_t level = static_cast<std::size_t>(std::max<std::int64_t>(levelCount, 0)) + 1;
         level < recordsAtLevel.size(); ++level)
        below += recordsAtLevel[level];
    return below;
}

}  // namespace levelizer
