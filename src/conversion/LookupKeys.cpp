#include "conversion/LookupKeys.h"

#include <algorithm>
#include <cstring>

#include "platform/Error.h"
#include "records/HashIndex.h"

namespace levelizer {

namespace {

constexpr std::size_t kFirstSlotCount = 64;
// At most this share of the slots is used: linear probing stays short up to about 0.7.
constexpr std::size_t kLoadNumerator = 7;
constexpr std::size_t kLoadDenominator = 10;

template <typename T>
void MakeRoomForOneMore(std::vector<T>& entries) {
    if (entries.size() == entries.capacity())
        entries.reserve(std::max<std::size_t>(64, 2 * entries.size()));
}

}  // namespace

std::size_t LookupKeys::Probe(std::string_view key, std::uint32_t hash) const {
    const std::size_t head = std::min(key.size(), kHeadSize);
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
        const Slot& slot = slots_[i];
        if (slot.id == kAbsent) return i;
        if (slot.hash == hash && slot.size == key.size() &&
            (head == 0 || std::memcmp(slot.head, key.data(), head) == 0) &&
            (key.size() <= kHeadSize || texts_[slot.id] == key))
            return i;
    }
}

std::uint32_t LookupKeys::Find(std::string_view key) const {
    if (slots_.empty()) return kAbsent;
    return slots_[Probe(key, HashText(key))].id;
}

std::uint32_t LookupKeys::Enter(std::string_view key, bool lasting) {
    const std::uint32_t hash = HashText(key);
    if (!slots_.empty()) {
        const std::uint32_t found = slots_[Probe(key, hash)].id;
        if (found != kAbsent) return found;
    }

    if (texts_.size() >= kAbsent - 1 || key.size() >= kAbsent)
        throw Error(Error::kOverflow, "a run cannot hold more than " +
                                          std::to_string(texts_.size()) + " lookup keys");
    const auto id = static_cast<std::uint32_t>(texts_.size());
    // Everything that can fail comes before the first change.
    if ((texts_.size() + 1) * kLoadDenominator > slots_.size() * kLoadNumerator)
        Rebuild(slots_.empty() ? kFirstSlotCount : 2 * slots_.size());
    MakeRoomForOneMore(texts_);
    const std::string_view text = lasting ? key : copies_.Store(key);

    Slot& slot = slots_[Probe(key, hash)];
    slot.hash = hash;
    slot.id = id;
    slot.size = static_cast<std::uint32_t>(key.size());
    if (!key.empty()) std::memcpy(slot.head, key.data(), std::min(key.size(), kHeadSize));
    texts_.push_back(text);
    return id;
}

void LookupKeys::Rebuild(std::size_t slotCount) {
    std::vector<Slot> slots(slotCount);
    for (Slot& slot : slots) slot.id = kAbsent;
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

void LookupKeys::Clear() {
    for (Slot& slot : slots_) slot.id = kAbsent;
    texts_.clear();
    // The copies stay in the arena until the table goes; a run clears the table only when rows
    // came after it was filled.
}

}  // namespace levelizer
