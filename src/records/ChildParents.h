#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/ChildParent.h"
#include "records/HashIndex.h"
#include "records/TextArena.h"

namespace levelizer {

// The ordered collection of a run's records, each under an optional text key. Positions count
// from 1 in insertion order; keys are unique and compare without regard to letter case (see
// KeyFolding.h for what is folded). Records are shared, not copied: Add, Item and the
// enumeration all hand out the stored record itself.
//
// A run holds a million records, so they are kept lean: the records lie side by side in large
// blocks (they never move), their texts and folded keys in one text arena, and finding a key
// is a search of an open-addressing index by the folded key's hash. The blocks and the arena
// are shared by every handle to a record, so a record handed out lives as long as any holder
// keeps it, also after the collection is gone.
//
// Every failing operation throws Error and leaves the collection as it was:
// 457 for a key already present, 5 for a key that is not present, 9 for a position outside
// 1..Count.
class ChildParents {
public:
    // Yields the records in position order, each as a shared handle.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::shared_ptr<ChildParent>;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = value_type;

        const_iterator() = default;
        value_type operator*() const {
            return owner_->SharedRecord(static_cast<std::uint32_t>(at_));
        }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

    private:
        friend class ChildParents;
        const_iterator(const ChildParents* owner, std::size_t at) : owner_(owner), at_(at) {}
        const ChildParents* owner_ = nullptr;
        std::size_t at_ = 0;  // the position less one
    };

    ChildParents();
    ChildParents(const ChildParents&) = delete;
    ChildParents& operator=(const ChildParents&) = delete;

    // Appends a new record with the four texts; under key unless key is empty.
    std::shared_ptr<ChildParent> Add(std::string_view child, std::string_view parent,
                                     std::string_view description, std::string_view context,
                                     std::string_view key = {});

    std::shared_ptr<ChildParent> Item(std::int32_t position) const;
    std::shared_ptr<ChildParent> Item(std::string_view key) const;
    // A literal key must not be taken for a position.
    std::shared_ptr<ChildParent> Item(const char* key) const { return Item(std::string_view(key)); }

    // Lets go of the key index for good, where no key will be looked up or entered again (a
    // run, once its parents are linked): at a hundred million records its slots take a gigabyte
    // that the records themselves do not need. Records stay reachable by position and serial; a
    // look-up by key or an Add afterwards is a fault of the program (InternalFault).
    void ReleaseKeys() noexcept;
    bool KeysReleased() const noexcept { return keysReleased_; }

    // The hash a key is indexed under, for a caller that makes it ahead of the Add: it can
    // start fetching the part of the index that the Add will search (Prefetch) and overlap
    // those fetches with other work.
    struct KeyHash {
        std::uint32_t value = 0;
    };
    KeyHash HashOfKey(std::string_view key) const;
    // The same, folding the key in `buffer` instead of the collection's own buffer, so that
    // several threads can hash keys at once while nothing changes the collection.
    KeyHash HashOfKey(std::string_view key, std::string& buffer) const;
    void Prefetch(KeyHash hash) const noexcept { byKey_.Prefetch(hash.value); }
    // The serial of the record under a key (letter case ignored) whose hash HashOfKey made, or
    // -1: a search that does not fail, for callers that look up many keys that may be absent.
    std::int32_t Find(std::string_view key, KeyHash hash) const;
    // The serial of a record whose key's hash (HashOfKey) is `hash` and for which
    // `matches(serial)` is true, or -1. For callers that compare keys their own way, for
    // instance exactly: every key that equals a record's key exactly folds alike.
    template <typename Matches>
    std::int32_t FindIf(KeyHash hash, Matches&& matches) const {
        if (keysReleased_) [[unlikely]]
            ThrowKeysReleased();
        const std::uint32_t serial = byKey_.Find(
            hash.value, [&](std::uint32_t s) { return matches(static_cast<std::int32_t>(s)); });
        return serial == HashIndex::kAbsent ? -1 : static_cast<std::int32_t>(serial);
    }
    // Add with the hash of key made by HashOfKey.
    std::shared_ptr<ChildParent> Add(std::string_view child, std::string_view parent,
                                     std::string_view description, std::string_view context,
                                     std::string_view key, KeyHash hash);

    // Records are never removed, so each stands at the position of its serial plus one.
    std::int32_t Count() const noexcept { return serials_; }

    // The records in position order.
    const_iterator begin() const noexcept { return {this, 0}; }
    const_iterator end() const noexcept { return {this, static_cast<std::size_t>(Count())}; }

    // Serials: every record that Add makes gets the next number from 0 up, which it keeps for
    // the collection's life. A caller that keeps facts of its own about
    // records keeps them by serial, in arrays, instead of in maps keyed by record.
    std::int32_t Serials() const noexcept { return serials_; }
    // The serial of a record of this collection; Error 5 for any other record.
    std::int32_t SerialOf(const ChildParent& record) const;
    // The record with the serial; the serial must be below Serials().
    const ChildParent& BySerial(std::int32_t serial) const { return Slot(serial); }
    std::shared_ptr<ChildParent> ItemBySerial(std::int32_t serial) const {
        return SharedRecord(static_cast<std::uint32_t>(serial));
    }

private:
    // Records are made in blocks of this many.
    static constexpr int kBlockShift = 12;
    static constexpr std::uint32_t kBlockMask = (1u << kBlockShift) - 1;

    // What every handle to a record shares.
    struct Store {
        TextArena texts;
        std::vector<std::unique_ptr<ChildParent[]>> blocks;
    };

    ChildParent& Slot(std::int32_t serial) const {
        const auto s = static_cast<std::uint32_t>(serial);
        return store_->blocks[s >> kBlockShift][s & kBlockMask];
    }
    std::shared_ptr<ChildParent> SharedRecord(std::uint32_t serial) const {
        return {store_, &Slot(static_cast<std::int32_t>(serial))};
    }
    // The folded form of a key: the key itself or foldScratch_.
    std::string_view Folded(std::string_view key) const;
    // The serial under a key; Error 5 when the key is not present.
    std::uint32_t SerialOfKey(std::string_view key) const;
    std::size_t IndexOfPosition(std::int32_t position) const;

    std::shared_ptr<Store> store_;
    std::int32_t serials_ = 0;
    HashIndex byKey_;  // folded key -> serial
    bool keysReleased_ = false;
    [[noreturn]] static void ThrowKeysReleased();
    // Buffer to fold a key; kept so that folding does not allocate each time.
    mutable std::string foldScratch_;
    // Whether the record of the serial has the key whose folded form is `folded`; folds the
    // record's key in candidateScratch_ when it needs folding.
    bool HoldsFoldedKey(std::uint32_t serial, std::string_view folded) const;
    mutable std::string candidateScratch_;
};

}  // namespace levelizer
