#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace levelizer {

// The balanced rows of a stretch of consecutive records, as the values of the insert
// command's parameters (views; see RowValueLayout). Records are counted from 1 in the order of
// the write loop; a record that yields no row has no values but is part of the stretch.
//
// The texts a row's views point to lie scattered over the hierarchy; AddRow copies them into
// the block's own buffers, back to back, and points the views there. The writer then reads each
// row from one place in memory, which the balancing thread has just written, instead of
// missing the cache value by value.
class RowBlock {
public:
    RowBlock(std::size_t valuesPerRow, std::size_t rowCapacity, std::int64_t recordCapacity);

    // Empties the block for the stretch that begins at `firstRecord`.
    void Begin(std::int64_t firstRecord);

    std::int64_t FirstRecord() const { return firstRecord_; }
    // One past the last record of the stretch.
    std::int64_t EndRecord() const { return endRecord_; }
    std::size_t RowCount() const { return rowCount_; }

    // The space for the next row's values; AddRow makes it part of the block, with its texts
    // copied into the block (a row too large for one buffer keeps its views as they are).
    std::span<std::string_view> NextRow();
    void AddRow(std::int64_t record);
    // The record `record` is balanced whole (with its row, if it has one).
    void EndOfRecord(std::int64_t record) { endRecord_ = record + 1; }
    bool Full() const;

    std::int64_t RecordOfRow(std::size_t row) const { return rowRecords_[row]; }
    std::span<const std::string_view> Row(std::size_t row) const;

private:
    std::size_t valuesPerRow_;
    std::size_t rowCapacity_;
    std::int64_t recordCapacity_;
    std::int64_t firstRecord_ = 1;
    std::int64_t endRecord_ = 1;
    std::size_t rowCount_ = 0;
    void PackRow(std::span<std::string_view> row);

    std::vector<std::string_view> values_;
    std::vector<std::int64_t> rowRecords_;
    // The buffers the rows' texts are copied into: made as the block first needs them and kept
    // for its later stretches.
    std::vector<std::vector<char>> buffers_;
    std::size_t buffer_ = 0;       // the buffer being filled
    std::size_t bufferUsed_ = 0;   // bytes of it taken
    std::size_t packedBytes_ = 0;  // bytes copied in this stretch
};

}  // namespace levelizer
