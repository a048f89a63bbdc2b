/*
 * Packs the texts of source rows into one character buffer and keeps only where each text ends,
 * from which Row rebuilds the views.
 */
#include "conversion/SourceRowBlock.h"

namespace levelizer {

SourceRowBlock::SourceRowBlock(std::size_t rowCapacity, std::size_t byteCapacity)
    : rowCapacity_(rowCapacity), byteCapacity_(byteCapacity) {
    bytes_.reserve(byteCapacity);
    ends_.reserve(rowCapacity);
}

void SourceRowBlock::Clear() {
    bytes_.clear();
    ends_.clear();
}

void SourceRowBlock::Add(const SourceTexts& row) {
    auto put = [&](std::string_view text) {
        // Growing may move the buffer, so offsets are kept rather than pointers.
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return bytes_.size();
    };
    Ends ends{};
    ends.child = put(row.child);
    ends.parent = put(row.parent);
    ends.description = put(row.description);
    ends.context = put(row.context);
    ends_.push_back(ends);
}

SourceTexts SourceRowBlock::Row(std::size_t row) const {
    const Ends& e = ends_[row];
    // A row begins where the previous row's context ends: after "ab", "c", "", "" the ends are 2,
    // 3, 3, 3, and the next row begins at 3.
    const std::size_t begin = row == 0 ? 0 : ends_[row - 1].context;
    const char* at = bytes_.data();
    return {{at + begin, e.child - begin},
            {at + e.child, e.parent - e.child},
            {at + e.parent, e.description - e.parent},
            {at + e.description, e.context - e.description}};
}

}  // namespace levelizer
