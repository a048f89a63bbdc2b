#pragma once

#include <cstdint>
#include <vector>

namespace levelizer::bench {

// What the hierarchy should look like.
struct ShapeRequest {
    std::int64_t nodes = 10000;
    std::int64_t roots = 0;    // 0: one root per thousand nodes
    std::int64_t orphans = 0;  // keys that are parents but no row's child
    std::int64_t loops = 0;    // rings of two to four nodes, each node the parent of the next
    int maxDepth = 12;         // nodes below the roots are spread evenly over depths 2..maxDepth
    int contexts = 0;          // 0: no context column
    // Instead of the ragged trees: this many chains of equal length (each a root and every
    // further node under the one before), or this many rings of equal length that take every
    // node. Walks there reach far beyond the walk's limit.
    std::int64_t chains = 0;
    std::int64_t rings = 0;
    std::uint64_t seed = 1;
};

// The generated hierarchy without texts: one entry per source row, in row order.
struct Shape {
    static constexpr std::int64_t kNoParent = -1;
    // parent >= 0: the row index of the parent; kNoParent: a root; below that, the orphan key
    // number -2 - parent.
    std::vector<std::int64_t> parent;
    std::vector<std::int32_t> key;      // key number, unique within the row's context
    std::vector<std::int32_t> context;  // 0 without contexts
    std::vector<std::int8_t> depth;     // 1 for roots; 0 for nodes on a ring
    std::int64_t roots = 0;
    std::int64_t orphans = 0;
    std::int64_t loopNodes = 0;
};

Shape GenerateShape(const ShapeRequest& request);

}  // namespace levelizer::bench
