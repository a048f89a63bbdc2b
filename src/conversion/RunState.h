#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "records/ChildParent.h"
#include "records/ChildParents.h"

namespace levelizer {

// Hashes text so that a std::string key can be found by a std::string_view without building
// a string for each look-up.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>{}(text);
    }
};

// Lookup key of a child -> its record. Exact, case-sensitive comparison; the records are the
// very ones the collection holds.
using ChildIndex =
    std::unordered_map<std::string, std::shared_ptr<ChildParent>, TextHash, std::equal_to<>>;
// Every parent lookup key of the source, each once. Exact comparison.
using ParentSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

// One ancestor found by a walk up the parent chain. The cells view texts held by the records
// (or the walk's constant markers), which stay unchanged for the whole run, so a walk step
// copies no text.
struct PathEntry {
    std::string_view Key;
    std::string_view Description;
    std::string_view Marker;
};

// Everything one conversion run keeps between reading the source and writing the last row:
// the run's modes, the field information the insert command is typed after, the hierarchy in
// memory, and the buffers the balancing fills for one record at a time. The run creates it,
// the source reading fills it, the balancing and the row insertion read it; nothing of it
// outlives the run.
struct RunState {
    static constexpr std::int16_t kPathEntries = 300;

    // Allocates LevelBuffer (cells 0 to 3 x iLevelCount, all empty) and arrPath once.
    // A negative iLevelCount is Error 9 (there is no cell range for it); 0 leaves only cell 0.
    // A cell count above 32767 is Error 6.
    RunState(std::int16_t iLevelCount, bool IncludeParents);
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    // Settings of the run.
    const std::int16_t iLevelCount;
    const bool IncludeParents;

    // Run flags, set when the source is read.
    bool bTwoPartKey = false;
    bool bDescription = false;
    bool bContext = false;

    // Field information: the type code of each key and context field as decimal text, and its
    // size (defined size for character types 200 and 129, else 0). Fields the modes do not
    // take keep "" and 0.
    std::string sChild1Type;
    std::int16_t iChild1Size = 0;
    std::string sChild2Type;
    std::int16_t iChild2Size = 0;
    std::string sParent1Type;
    std::int16_t iParent1Size = 0;
    std::string sParent2Type;
    std::int16_t iParent2Size = 0;
    std::int16_t iDescSize = 0;
    std::string sContextType;
    std::int16_t iContextSize = 0;

    // The hierarchy: the records in source order under their child lookup keys (letter case
    // ignored), the same records by exact child lookup key, and every parent lookup key.
    ChildParents colChildParents;
    ChildIndex dictChildren;
    ParentSet dictParents;

    // Three cells per level n: 3n-2 key, 3n-1 description, 3n marker (" " or "?"). Cell 0 is
    // never written. Rewritten for every balanced record, read right after by the insertion.
    std::vector<std::string> LevelBuffer;

    // The ancestors of the record being balanced; entry d is the one found at walk step d
    // (entry 0 is unused).
    std::vector<PathEntry> arrPath;

    // Room to build a lookup key with a context, reused for every look-up.
    std::string lookupKey;
};

// The lookup key of a key: the key itself, or with a context the context, a carriage return,
// a line feed and the key. With a context the key is built in `buffer`, whose room is reused.
std::string_view LookupKey(bool bContext, std::string_view context, std::string_view key,
                           std::string& buffer);

}  // namespace levelizer
