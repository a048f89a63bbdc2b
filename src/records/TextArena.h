#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace levelizer {

// Append-only storage for texts that live as long as the arena: a run's million keys and
// descriptions go into a few large blocks instead of one heap block each, so storing a text is
// a copy, and letting go of all of them is a few dozen frees. Nothing stored ever moves or is
// overwritten, so views of stored texts stay valid until the arena goes.
class TextArena {
public:
    TextArena() = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // Space for `size` bytes, uninitialised.
    char* Allocate(std::size_t size);

    // A copy of the text; the empty text takes no space.
    std::string_view Store(std::string_view text);

private:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;
    // Larger texts get a block of their own, so a block's unused end stays small.
    static constexpr std::size_t kOwnBlockFrom = kBlockSize / 8;

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* next_ = nullptr;
    std::size_t left_ = 0;
};

}  // namespace levelizer
