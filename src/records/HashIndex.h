#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace levelizer {

// A 32-bit hash of a text's bytes, eight at a time.
std::uint32_t HashText(std::string_view text) noexcept;

// The index part of a hash table of texts: open addressing with linear probing, each slot one
// stored hash and one entry id. The texts stay with the owner, who keeps them by id and tells
// on each search whether an id's text is the one sought; the index compares a text only where
// the stored hash agrees, and grows without looking at any text. A million keys take 16 MB of
// slots and no heap block of their own, and a search reads one or two cache lines of slots.
class HashIndex {
public:
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

    std::size_t Size() const noexcept { return size_; }

    // Takes out every entry and gives the slots' memory back.
    void Release() noexcept {
        std::vector<Slot>().swap(slots_);
        size_ = 0;
        mask_ = 0;
    }

    // The id under `hash` for which `matches(id)` is true, or kAbsent.
    template <typename Matches>
    std::uint32_t Find(std::uint32_t hash, Matches&& matches) const {
        if (slots_.empty()) return kAbsent;
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.id == kAbsent) return kAbsent;
            if (slot.hash == hash && matches(slot.id)) return slot.id;
        }
    }

    // Starts fetching the slots where a search for `hash` begins, for a search to come soon.
    void Prefetch(std::uint32_t hash) const noexcept {
        if (!slots_.empty()) __builtin_prefetch(&slots_[hash & mask_]);
    }

    // Enters `id` under `hash`; the owner has made sure that no entry matches its text. Grows
    // first when needed, so a failed allocation leaves the index as it was.
    void Add(std::uint32_t hash, std::uint32_t id);

private:
    struct Slot {
        std::uint32_t hash;
        std::uint32_t id;  // kAbsent: empty
    };

    void Rebuild(std::size_t slotCount);

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

}  // namespace levelizer
