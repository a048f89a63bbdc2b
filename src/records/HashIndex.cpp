#include "records/HashIndex.h"

#include <cstring>

namespace levelizer {

namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

// The finaliser of MurmurHash3: every input bit reaches every output bit, so the low bits that
// choose a slot are as good as the high ones.
std::uint64_t Finish(std::uint64_t h) noexcept {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

// At most this share of the slots is used. Linear probing over slots that store the hash stays
// short to about 0.8: a search that fails reads about 13 slots there, two cache lines, and one
// that succeeds about 3. A higher limit than 0.7 matters where the slot count doubles: a hundred
// million keys fit 2^27 slots (1 GiB) at 0.8 and would take 2^28 (2 GiB) at 0.7.
constexpr std::size_t kLoadNumerator = 8;
constexpr std::size_t kLoadDenominator = 10;
constexpr std::size_t kFirstSlotCount = 16;

}  // namespace

std::uint32_t HashText(std::string_view text) noexcept {
    const char* p = text.data();
    std::size_t left = text.size();
    std::uint64_t h = kMultiplier ^ left;
    while (left >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * kMultiplier;
        h ^= h >> 29;
        p += 8;
        left -= 8;
    }
    std::uint64_t tail = 0;
    for (std::size_t i = 0; i < left; ++i)
        tail |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    h = Finish(h ^ tail);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

void HashIndex::Add(std::uint32_t hash, std::uint32_t id) {
    if ((size_ + 1) * kLoadDenominator > slots_.size() * kLoadNumerator)
        Rebuild(slots_.empty() ? kFirstSlotCount : slots_.size() * 2);
    std::size_t i = hash & mask_;
    while (slots_[i].id != kAbsent) i = (i + 1) & mask_;
    slots_[i] = {hash, id};
    ++size_;
}

void HashIndex::Rebuild(std::size_t slotCount) {
    std::vector<Slot> slots(slotCount, Slot{0, kAbsent});
    const std::size_t mask = slotCount - 1;
    for (const Slot& slot : slots_) {
        if (slot.id == kAbsent) continue;
        std::size_t i = slot.hash & mask;
        while (slots[i].id != kAbsent) i = (i + 1) & mask;
        slots[i] = slot;
    }
    slots_.swap(slots);
    mask_ = mask;
}

}  // namespace levelizer
