#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace levelizer {

// The four texts of one source row: the child and parent keys (two-part keys as their parts
// joined by a comma), the description and the context.
struct SourceTexts {
    std::string_view child;
    std::string_view parent;
    std::string_view description;
    std::string_view context;
};

// A stretch of consecutive source rows, their texts copied side by side, so that the rows can
// be read from the source while earlier ones are entered into the hierarchy. A block is full
// at its row count or once its texts reach its byte count; a row is never split, so a block
// holds at most one row's texts beyond its byte count.
class SourceRowBlock {
public:
    SourceRowBlock(std::size_t rowCapacity, std::size_t byteCapacity);

    void Clear();
    bool Full() const { return ends_.size() >= rowCapacity_ || bytes_.size() >= byteCapacity_; }
    void Add(const SourceTexts& row);

    std::size_t RowCount() const { return ends_.size(); }
    // Views of the block's own copy, valid until the block is cleared.
    SourceTexts Row(std::size_t row) const;

private:
    std::size_t rowCapacity_;
    std::size_t byteCapacity_;
    std::vector<char> bytes_;
    // Per row where its child, parent, description and context end in bytes_.
    struct Ends {
        std::size_t child, parent, description, context;
    };
    std::vector<Ends> ends_;
};

}  // namespace levelizer
