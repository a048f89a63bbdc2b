#include "records/ChildParent.h"

#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "platform/Error.h"

namespace levelizer {

std::uint32_t RecordTextSize(std::string_view text) {
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        throw Error(Error::kOverflow, "a text of " + std::to_string(text.size()) +
                                          " bytes is longer than a record can hold");
    return static_cast<std::uint32_t>(text.size());
}

ChildParent::ChildParent(const ChildParent& other) {
    // A copy belongs to no collection and keeps its texts itself.
    texts_ = other.texts_;
    for (int f = 0; f < kStoredCount; ++f) sizes_[f] = other.sizes_[f];
    sizes_[kKey] &= ~kOwnsTexts;  // the block is still the other's
    TakeOwnTexts(kChild, other.Child());
}

ChildParent& ChildParent::operator=(const ChildParent& other) {
    if (this != &other) {
        ChildParent copy(other);
        // The copy leaves with what was this record's, and frees it if it was owned.
        std::swap(texts_, copy.texts_);
        std::swap(sizes_, copy.sizes_);
    }
    return *this;
}

ChildParent::~ChildParent() {
    if (OwnsTexts()) delete[] texts_;
}

void ChildParent::SetText(Field field, std::string_view text) {
    TakeOwnTexts(field, text);
}

void ChildParent::TakeOwnTexts(Field field, std::string_view replaced) {
    // A key that is the child key stays so, unless the child key is what changes.
    const bool keyIsChild = KeyIsChild() && field != kChild;
    std::uint32_t sizes[kStoredCount];
    std::string_view texts[kStoredCount];
    std::size_t total = 0;
    for (int f = 0; f < kStoredCount; ++f) {
        if (f == field)
            texts[f] = replaced;
        else if (f == kKey)
            texts[f] = keyIsChild ? std::string_view() : Key();
        else
            texts[f] = Text(static_cast<Field>(f));
        sizes[f] = RecordTextSize(texts[f]);
        total += sizes[f];
    }
    // The new block is filled before the old one goes: `replaced` may be a view of it.
    std::unique_ptr<char[]> block(total == 0 ? nullptr : new char[total]);
    char* at = block.get();
    for (int f = 0; f < kStoredCount; ++f) {
        if (sizes[f] != 0) std::memcpy(at, texts[f].data(), sizes[f]);
        at += sizes[f];
    }
    if (OwnsTexts()) delete[] texts_;
    texts_ = block.release();
    for (int f = 0; f < kStoredCount; ++f) sizes_[f] = sizes[f];
    if (keyIsChild) sizes_[kKey] |= kKeyIsChild;
    if (texts_ != nullptr) sizes_[kKey] |= kOwnsTexts;
}

}  // namespace levelizer
