#include "generate_hierarchy/Shape.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "common/Random.h"

namespace levelizer::bench {

namespace {

// A node while the shape is being built; rows are put in a random order afterwards.
struct Draft {
    std::int64_t parent;  // draft index, kNoParent, or an orphan as in Shape
    std::int32_t context;
    std::int8_t depth;
};

void Shuffle(std::vector<std::int64_t>& items, Random& random) {
    for (std::size_t i = items.size(); i > 1; --i) {
        std::swap(items[i - 1], items[random.below(i)]);
    }
}

// Puts the drafted nodes into rows in a random order, so that children often come before their
// parents, with key numbers from a second, independent order, so that keys are not sorted in
// the table.
Shape Ordered(const std::vector<Draft>& drafts, Random& random) {
    const std::size_t n = drafts.size();
    std::vector<std::int64_t> rowOf(n), keyOrder(n);
    std::iota(rowOf.begin(), rowOf.end(), 0);
    std::iota(keyOrder.begin(), keyOrder.end(), 0);
    Shuffle(rowOf, random);  // rowOf[row] = draft index
    Shuffle(keyOrder, random);

    std::vector<std::int64_t> draftRow(n);
    for (std::size_t row = 0; row < n; ++row) draftRow[rowOf[row]] = static_cast<std::int64_t>(row);

    Shape shape;
    shape.parent.resize(n);
    shape.key.resize(n);
    shape.context.resize(n);
    shape.depth.resize(n);
    std::int32_t contexts = 1;
    for (const Draft& draft : drafts) contexts = std::max(contexts, draft.context + 1);
    std::vector<std::int32_t> nextKey(static_cast<std::size_t>(contexts), 0);
    for (const std::int64_t d : keyOrder) {
        shape.key[draftRow[d]] = nextKey[drafts[d].context]++;
    }
    for (std::size_t row = 0; row < n; ++row) {
        const Draft& draft = drafts[rowOf[row]];
        shape.parent[row] = draft.parent >= 0 ? draftRow[draft.parent] : draft.parent;
        shape.context[row] = draft.context;
        shape.depth[row] = draft.depth;
    }
    return shape;
}

// Chains or rings of equal length over every node; chain c or ring c in context c.
std::vector<Draft> ChainsOrRings(const ShapeRequest& request) {
    const bool chains = request.chains > 0;
    const std::int64_t count = std::min(chains ? request.chains : request.rings, request.nodes);
    const int contexts = std::max(1, request.contexts);
    std::vector<Draft> drafts;
    drafts.reserve(static_cast<std::size_t>(request.nodes));
    for (std::int64_t c = 0; c < count; ++c) {
        const std::int64_t first = static_cast<std::int64_t>(drafts.size());
        const std::int64_t length = request.nodes / count + (c < request.nodes % count ? 1 : 0);
        const auto context = static_cast<std::int32_t>(request.contexts > 0 ? c % contexts : 0);
        for (std::int64_t i = 0; i < length; ++i) {
            std::int64_t parent = first + i - 1;
            if (i == 0) parent = chains ? Shape::kNoParent : first + length - 1;
            drafts.push_back({parent, context, static_cast<std::int8_t>(chains && i == 0)});
        }
    }
    return drafts;
}

}  // namespace

Shape GenerateShape(const ShapeRequest& request) {
    if (request.nodes < 1) throw std::runtime_error("--nodes must be at least 1");
    if (request.maxDepth < 1 || request.maxDepth > 120) {
        throw std::runtime_error("--max-depth must be from 1 to 120");
    }
    Random random(request.seed);
    const int contexts = std::max(1, request.contexts);

    std::vector<Draft> drafts;
    drafts.reserve(static_cast<std::size_t>(request.nodes));
    if (request.chains > 0 || request.rings > 0) {
        Shape shape = Ordered(ChainsOrRings(request), random);
        shape.roots = request.chains > 0 ? std::min(request.chains, request.nodes) : 0;
        shape.loopNodes = request.chains > 0 ? 0 : request.nodes;
        return shape;
    }

    // Rings first, so that their size is known before the trees take the rest.
    std::vector<std::int64_t> ringSizes;
    std::int64_t loopNodes = 0;
    for (std::int64_t i = 0; i < request.loops; ++i) {
        const std::int64_t size = 2 + static_cast<std::int64_t>(random.below(3));
        ringSizes.push_back(size);
        loopNodes += size;
    }
    if (loopNodes >= request.nodes) throw std::runtime_error("the rings take every node");
    const std::int64_t treeNodes = request.nodes - loopNodes;
    const std::int64_t roots = std::clamp<std::int64_t>(
        request.roots > 0 ? request.roots : treeNodes / 1000, 1, treeNodes);
    const std::int64_t below = treeNodes - roots;
    if (below > 0 && request.maxDepth < 2) {
        throw std::runtime_error("--max-depth 1 leaves no room for nodes below the roots");
    }
    const std::int64_t orphans = below > 0 ? std::min(request.orphans, below) : 0;

    for (std::int64_t r = 0; r < roots; ++r) {
        drafts.push_back({Shape::kNoParent, static_cast<std::int32_t>(r % contexts), 1});
    }

    // Equal numbers of nodes on every depth from 2 down; each picks a parent at random from the
    // depth above, so fan-out and branch lengths vary while every depth stays populated.
    const int depths = request.maxDepth - 1;
    std::int64_t above = 0, aboveCount = roots;
    for (int d = 0; d < depths && below > 0; ++d) {
        const std::int64_t count = below / depths + (d < below % depths ? 1 : 0);
        if (count == 0) break;
        const std::int64_t first = static_cast<std::int64_t>(drafts.size());
        for (std::int64_t i = 0; i < count; ++i) {
            Draft draft{};
            draft.depth = static_cast<std::int8_t>(d + 2);
            if (d == 0) {
                // The first nodes of depth 2 hang under the orphan keys, one each, so that every
                // orphan key is somebody's parent; the rest choose among roots and orphans.
                const std::int64_t slot =
                    i < orphans ? roots + i
                                : static_cast<std::int64_t>(
                                      random.below(static_cast<std::uint64_t>(roots + orphans)));
                if (slot < roots) {
                    draft.parent = slot;
                    draft.context = drafts[slot].context;
                } else {
                    draft.parent = -2 - (slot - roots);
                    draft.context = static_cast<std::int32_t>(slot % contexts);
                }
            } else {
                draft.parent = above + static_cast<std::int64_t>(
                                           random.below(static_cast<std::uint64_t>(aboveCount)));
                draft.context = drafts[draft.parent].context;
            }
            drafts.push_back(draft);
        }
        above = first;
        aboveCount = count;
    }

    for (std::size_t ring = 0; ring < ringSizes.size(); ++ring) {
        const std::int64_t first = static_cast<std::int64_t>(drafts.size());
        const std::int64_t size = ringSizes[ring];
        for (std::int64_t i = 0; i < size; ++i) {
            drafts.push_back(
                {first + (i + 1) % size, static_cast<std::int32_t>(ring % contexts), 0});
        }
    }

    Shape shape = Ordered(drafts, random);
    shape.roots = roots;
    shape.orphans = orphans;
    shape.loopNodes = loopNodes;
    return shape;
}

}  // namespace levelizer::bench
