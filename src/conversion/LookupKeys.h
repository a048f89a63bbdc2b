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
// The table is open addressing with linear probing. A slot holds the key's hash, number, length
// and its first bytes, all of a short key, so a search reads one slot's cache line and no key
// text elsewhere.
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

    // Forgets every key (the room of the slots stays).
    void Clear();

private:
    static constexpr std::size_t kHeadSize = 20;
    // Aligned so that a slot never straddles two cache lines.
    struct alignas(32) Slot {
        std::uint32_t hash;
        std::uint32_t id;  // kAbsent: empty
        std::uint32_t size;
        char head[kHeadSize];  // the key's first bytes; the whole key when it is this short
    };

    // The slot that holds the key, or the empty slot where it belongs.
    std::size_t Probe(std::string_view key, std::uint32_t hash) const;
    void Rebuild(std::size_t slotCount);

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::vector<std::string_view> texts_;
    TextArena copies_;
};

}  // namespace levelizer
