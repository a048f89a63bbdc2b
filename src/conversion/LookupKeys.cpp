#include "conversion/LookupKeys.h"

#include <algorithm>
#include <string>

#include "platform/Error.h"

namespace levelizer {

std::uint32_t LookupKeys::Find(std::string_view key) const {
    return index_.Find(HashText(key), [&](std::uint32_t id) { return texts_[id] == key; });
}

std::uint32_t LookupKeys::Enter(std::string_view key, bool lasting) {
    const std::uint32_t hash = HashText(key);
    const std::uint32_t found =
        index_.Find(hash, [&](std::uint32_t id) { return texts_[id] == key; });
    if (found != kAbsent) return found;

    if (texts_.size() >= kAbsent - 1)
        throw Error(Error::kOverflow, "a run cannot hold more than " +
                                          std::to_string(texts_.size()) + " lookup keys");
    const auto id = static_cast<std::uint32_t>(texts_.size());
    // Everything that can fail comes before the first change that cannot be taken back.
    if (texts_.size() == texts_.capacity())
        texts_.reserve(std::max<std::size_t>(64, 2 * texts_.size()));
    const std::string_view text = lasting ? key : copies_.Store(key);
    index_.Add(hash, id);
    texts_.push_back(text);
    return id;
}

void LookupKeys::Clear() {
    index_ = HashIndex();
    texts_.clear();
    // The copies stay in the arena until the table goes; a run clears the table only when its
    // links are made again.
}

}  // namespace levelizer
