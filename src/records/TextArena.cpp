/*
 * Serves small requests from the front of the current block and opens a new block when the rest is
 * too short, while Store copies each text into the space it gets.
 */
#include "records/TextArena.h"

#include <cstring>

namespace levelizer {

char* TextArena::Allocate(std::size_t size) {
    if (size <= left_) {
        char* at = next_;
        next_ += size;
        left_ -= size;
        return at;
    }
    // next_ and left_ stay untouched here, so later small texts go on filling the current block.
    if (size >= kOwnBlockFrom) {
        blocks_.reserve(blocks_.size() + 1);
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        return blocks_.back().get();
    }
    // Gives up the current block's unused end, which is at most 131070 bytes because size is below
    // 131072 and exceeds left_.
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
    next_ = blocks_.back().get() + size;
    left_ = kBlockSize - size;
    return blocks_.back().get();
}

std::string_view TextArena::Store(std::string_view text) {
    if (text.empty()) return {};
    char* at = Allocate(text.size());
    std::memcpy(at, text.data(), text.size());
    return {at, text.size()};
}

}  // namespace levelizer
