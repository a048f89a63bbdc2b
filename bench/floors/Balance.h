#pragma once

#include <cstdint>
#include <vector>

#include "floors/Source.h"

namespace levelizer::bench {

// The balanced rows of a source, computed before the write floor is timed: per written row
// the record, and per level the member that stands there and the level's marker. The values
// of a row are then only looked up in Source::members while the rows are inserted.
struct BalancedRows {
    int levels = 0;
    std::vector<std::int32_t> record;  // one per row
    std::vector<std::int32_t> member;  // levels per row
    std::vector<char> marker;          // levels per row
    std::size_t size() const { return record.size(); }
};

// Balances every record as levelizer does (single-part keys; ancestors looked up under the record's
// context): the ancestors top first, the record repeated below its own level, " " and "?" markers,
// walks cut after 299 steps, inner records written only when parents are included. Keys of no
// record that the walks reach are appended to source.members.
BalancedRows Balance(Source& source, int levels, bool includeParents);

}  // namespace levelizer::bench
