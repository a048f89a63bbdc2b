#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "records/HashIndex.h"
#include "records/TextArena.h"

namespace levelizer {

// Every lookup key of a run, each once, compared exactly (case-sensitive, the whole text):
// the child lookup key of every record, with that record's serial, and the parent lookup key
// of every source row, marked as a parent. One table serves as both the child map and the
// parent set, so a key that is a child and a parent (most of them) is stored and hashed once.
//
// Keys are numbered from 0 in the order they first came; a number never changes, so a run
// keeps the numbers of a record's two keys and later finds its parent record and whether it is
// a parent without hashing any text again.
//
// The table is open addressing with linear probing. A slot holds the key's hash, number, length
// and its first bytes, all of a short key: the keys of a run are short, so a search reads one
// slot's cache line and no key text elsewhere (a million keys take 64 MB of slots).
class LookupKeys {
public:
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;
    static constexpr std::int32_t kNoRecord = -1;

    LookupKeys() = default;
    LookupKeys(const LookupKeys&) = delete;
    LookupKeys& operator=(const LookupKeys&) = delete;

    // The number of a key, or kAbsent.
    std::uint32_t Find(std::string_view key) const;

    // A hint that Find or Enter with this key comes soon: starts fetching its slot.
    void Prefetch(std::string_view key) const noexcept {
        if (!slots_.empty()) __builtin_prefetch(&slots_[HashText(key) & mask_]);
    }

    // The number of a key, entered when it is new. A key whose text is `lasting` (held as long
    // as the table by someone else) is kept as a view of that text; any other key is copied.
    std::uint32_t Enter(std::string_view key, bool lasting);

    std::size_t Size() const noexcept { return texts_.size(); }
    std::string_view Text(std::uint32_t id) const { return texts_[id]; }

    // The serial of the record whose child lookup key this is, or kNoRecord.
    std::int32_t Record(std::uint32_t id) const { return records_[id]; }
    void SetRecord(std::uint32_t id, std::int32_t serial);
    std::size_t RecordCount() const noexcept { return recordCount_; }

    // Whether some source row names this key as its parent.
    bool IsParent(std::uint32_t id) const { return parents_[id] != 0; }
    void MarkParent(std::uint32_t id);
    std::size_t ParentCount() const noexcept { return parentCount_; }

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
    std::vector<std::int32_t> records_;
    std::vector<std::uint8_t> parents_;
    std::size_t recordCount_ = 0;
    std::size_t parentCount_ = 0;
    TextArena copies_;
};

}  // namespace levelizer
