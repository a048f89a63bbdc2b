#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/ChildParent.h"

namespace levelizer {

// The ordered collection of a run's records, each under an optional text key. Positions count
// from 1 in insertion order; keys are unique and compare without regard to letter case (see
// KeyFolding.h for what is folded). Records are shared, not copied: Add, Item and the
// enumeration all hand out the stored record itself.
//
// A run holds a million records, so finding a key is a hash look-up of its folded form.
// Removing is linear in the number of entries behind the removed one; a run never removes.
//
// Every failing operation throws Error and leaves the collection as it was:
// 457 for a key already present, 5 for a key that is not present, 9 for a position outside
// 1..Count.
class ChildParents {
public:
    using const_iterator = std::vector<std::shared_ptr<ChildParent>>::const_iterator;

    ChildParents() = default;
    ChildParents(const ChildParents&) = delete;
    ChildParents& operator=(const ChildParents&) = delete;

    // Appends a new record with the four texts; under sKey unless sKey is empty.
    std::shared_ptr<ChildParent> Add(std::string_view Child, std::string_view Parent,
                                     std::string_view Description, std::string_view Context,
                                     std::string_view sKey = {});

    std::shared_ptr<ChildParent> Item(std::int32_t position) const;
    std::shared_ptr<ChildParent> Item(std::string_view key) const;
    // A literal key must not be taken for a position.
    std::shared_ptr<ChildParent> Item(const char* key) const { return Item(std::string_view(key)); }

    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(records_.size()); }

    void Remove(std::int32_t position);
    void Remove(std::string_view key);
    void Remove(const char* key) { Remove(std::string_view(key)); }

    // The records in position order.
    const_iterator begin() const noexcept { return records_.begin(); }
    const_iterator end() const noexcept { return records_.end(); }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    using KeyIndex = std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>>;

    // The index (0-based) of a key's entry; Error 5 when the key is not present.
    std::size_t IndexOfKey(std::string_view key) const;
    std::size_t IndexOfPosition(std::int32_t position) const;
    void RemoveAt(std::size_t index);

    // records_[i] and keys_[i] describe entry i; keys_[i] points at the folded key held by
    // byKey_ (nodes of an unordered_map never move), or is null for an entry without a key.
    std::vector<std::shared_ptr<ChildParent>> records_;
    std::vector<const std::string*> keys_;
    KeyIndex byKey_;  // folded key -> index of its entry
    // Room to fold a key that is looked up; kept so that look-ups do not allocate each time.
    mutable std::string foldScratch_;
};

}  // namespace levelizer
