/*
 * Keeps records in fixed-size blocks, packs their texts into an arena, and finds them by
 * zero-based serial or by folded key. An entry passes its limit and duplicate checks before it
 * gets a slot, arena bytes and an index entry. The index works on hashes and serials, so a keyed
 * lookup folds the key, hashes it, and confirms a candidate against the key stored in the record
 * itself. Lookups share scratch buffers even though they are const, so they must not run
 * concurrently on one collection.
 */
#include "records/ChildParents.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/Error.h"
#include "platform/InternalFault.h"
#include "platform/TextConversions.h"
#include "records/KeyFolding.h"

namespace levelizer {

ChildParents::ChildParents() : store_(std::make_shared<Store>()) {}

// `folded` may be a view of foldScratch_, so the candidate is folded into a buffer of its own;
// sharing one would overwrite the key being looked for.
bool ChildParents::HoldsFoldedKey(std::uint32_t serial, std::string_view folded) const {
    const std::string_view key = Slot(static_cast<std::int32_t>(serial)).Key();
    if (IsFoldedAscii(key)) return key == folded;
    FoldKeyInto(key, candidateScratch_);
    return candidateScratch_ == folded;
}

// The result views either the caller's key or foldScratch_, and in the second case lasts only
// until that buffer is next filled.
std::string_view ChildParents::Folded(std::string_view key) const {
    if (IsFoldedAscii(key)) return key;
    FoldKeyInto(key, foldScratch_);
    return foldScratch_;
}

ChildParents::KeyHash ChildParents::HashOfKey(std::string_view key) const {
    return HashOfKey(key, foldScratch_);
}

// Hashes the folded form, so keys that fold alike get the same hash. With a buffer of the caller's
// own, foldScratch_ stays untouched.
ChildParents::KeyHash ChildParents::HashOfKey(std::string_view key, std::string& buffer) const {
    if (IsFoldedAscii(key)) return {HashText(key)};
    FoldKeyInto(key, buffer);
    return {HashText(buffer)};
}

std::shared_ptr<ChildParent> ChildParents::Add(std::string_view child, std::string_view parent,
                                               std::string_view description,
                                               std::string_view context, std::string_view key) {
    return Add(child, parent, description, context, key, HashOfKey(key));
}

// `keyHash` must come from HashOfKey for this same key: a different hash would let a duplicate
// through and make the entry unfindable.
std::shared_ptr<ChildParent> ChildParents::Add(std::string_view child, std::string_view parent,
                                               std::string_view description,
                                               std::string_view context, std::string_view key,
                                               KeyHash keyHash) {
    if (keysReleased_) ThrowKeysReleased();
    // The key as given, unless it is the child key.
    const bool keyIsChild = !key.empty() && key == child;
    const std::string_view texts[] = {child, parent, description, context,
                                      keyIsChild ? std::string_view() : key};
    std::uint32_t sizes[ChildParent::kStoredCount];
    std::size_t total = 0;
    for (int f = 0; f < ChildParent::kStoredCount; ++f) {
        sizes[f] = RecordTextSize(texts[f]);
        total += sizes[f];
    }
    // The top two bits of the key's size word are flags, which leaves 30 bits for the length. A
    // key equal to the child counts as 0 bytes here.
    if (sizes[ChildParent::kKey] > ChildParent::kKeySize)
        throw Error(Error::kOverflow, "a lookup key of " + std::to_string(key.size()) +
                                          " bytes is longer than a record can hold");
    if (serials_ == std::numeric_limits<std::int32_t>::max())
        throw Error(Error::kOverflow, "the collection cannot hold more than " +
                                          std::to_string(serials_) + " records");

    const std::uint32_t hash = keyHash.value;
    if (!key.empty()) {
        const std::string_view folded = Folded(key);
        const auto same = [&](std::uint32_t serial) { return HoldsFoldedKey(serial, folded); };
        if (byKey_.Find(hash, same) != HashIndex::kAbsent)
            throw Error(Error::kDuplicateKey,
                        "the key " + Quoted(key) + " is already in the collection");
    }

    // Everything that can fail comes first, so that a failure leaves no trace of the entry.
    const auto serial = static_cast<std::uint32_t>(serials_);
    // The second condition matters after a failed entry: if the block was added but a later step
    // threw, the retry has the same serial and must reuse that block.
    if ((serial & kBlockMask) == 0 && (serial >> kBlockShift) == store_->blocks.size()) {
        store_->blocks.reserve(store_->blocks.size() + 1);
        store_->blocks.push_back(std::make_unique<ChildParent[]>(std::size_t{1} << kBlockShift));
    }
    char* block = store_->texts.Allocate(total);
    if (!key.empty()) byKey_.Add(hash, serial);

    ChildParent& record = Slot(static_cast<std::int32_t>(serial));
    // With child "ab", parent "c", no description, context "x" and key "ab", the block is "abcx":
    // four bytes, the key taking none.
    char* at = block;
    for (int f = 0; f < ChildParent::kStoredCount; ++f) {
        if (sizes[f] != 0) std::memcpy(at, texts[f].data(), sizes[f]);
        at += sizes[f];
        record.sizes_[f] = sizes[f];
    }
    record.texts_ = block;
    // The owning flag stays clear, so the record's destructor leaves the arena's bytes alone.
    if (keyIsChild) record.sizes_[ChildParent::kKey] = ChildParent::kKeyIsChild;
    record.serial_ = static_cast<std::int32_t>(serial);
    ++serials_;
    return SharedRecord(serial);
}

// A copied record carries -1 and fails the range check, which also guards the Slot call. The
// address comparison rejects a record of another collection whose serial happens to be in range.
std::int32_t ChildParents::SerialOf(const ChildParent& record) const {
    const std::int32_t serial = record.serial_;
    if (serial < 0 || serial >= serials_ || &Slot(serial) != &record)
        throw Error(Error::kInvalidArgument, "the record is not one of this collection");
    return serial;
}

// From here on Find and every Add throw, even an Add without a key; access by position does not
// consult the index.
void ChildParents::ReleaseKeys() noexcept {
    byKey_.Release();
    keysReleased_ = true;
}

void ChildParents::ThrowKeysReleased() {
    throw InternalFault("a key was looked up or entered after the collection let go of its keys");
}

std::int32_t ChildParents::Find(std::string_view key, KeyHash hash) const {
    if (keysReleased_) ThrowKeysReleased();
    // The empty key is never stored: entries added without a key cannot be found by key.
    if (key.empty()) return -1;
    const std::string_view folded = Folded(key);
    const std::uint32_t serial =
        byKey_.Find(hash.value, [&](std::uint32_t s) { return HoldsFoldedKey(s, folded); });
    return serial == HashIndex::kAbsent ? -1 : static_cast<std::int32_t>(serial);
}

std::uint32_t ChildParents::SerialOfKey(std::string_view key) const {
    const std::int32_t serial = Find(key, HashOfKey(key));
    if (serial < 0)
        throw Error(Error::kInvalidArgument,
                    "the key " + Quoted(key) + " is not in the collection");
    return static_cast<std::uint32_t>(serial);
}

// Positions count from 1: with three records, 1 to 3 become 0 to 2, while 0 and 4 throw.
std::size_t ChildParents::IndexOfPosition(std::int32_t position) const {
    if (position < 1 || position > Count())
        throw Error(Error::kOutOfRange, "the position " + std::to_string(position) +
                                            " is out of range: the collection holds " +
                                            std::to_string(Count()) + " records");
    return static_cast<std::size_t>(position - 1);
}

std::shared_ptr<ChildParent> ChildParents::Item(std::int32_t position) const {
    return SharedRecord(static_cast<std::uint32_t>(IndexOfPosition(position)));
}

std::shared_ptr<ChildParent> ChildParents::Item(std::string_view key) const {
    return SharedRecord(SerialOfKey(key));
}

}  // namespace levelizer
