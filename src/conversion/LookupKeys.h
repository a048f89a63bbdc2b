#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "records/HashIndex.h"
#include "records/TextArena.h"

namespace levelizer {

// A set of lookup keys compared exactly (case-sensitive, the whole text), each numbered from 0
// in the order it came. A run keeps in it the parent lookup keys that are the child lookup key
// of no record: the keys of the record collection serve for all the others.
//
// The keys are found through the same hash index as the records' keys; a run holds few of them
// (the parents that head a branch without a row of their own).
class LookupKeys {
public:
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

    LookupKeys() = default;
    LookupKeys(const LookupKeys&) = delete;
    LookupKeys& operator=(const LookupKeys&) = delete;

    // The number of a key, or kAbsent.
    std::uint32_t Find(std::string_view key) const;

    // The number of a key, entered when it is new. A key whose text is `lasting` (held as long
    // as the table by someone else) is kept as a view of that text; any other key is copied.
    std::uint32_t Enter(std::string_view key, bool lasting);

    std::size_t Size() const noexcept { return texts_.size(); }
    std::string_view Text(std::uint32_t id) const { return texts_[id]; }

    // Forgets every key.
    void Clear();

private:
    HashIndex index_;
    std::vector<std::string_view> texts_;
    TextArena copies_;
};

}  // namespace levelizer
