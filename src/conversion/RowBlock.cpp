#include "conversion/RowBlock.h"

#include <algorithm>

#include "platform/InternalFault.h"

namespace levelizer {

namespace {

// One buffer of copied texts, and how many bytes of them a block takes before it counts as full:
// enough for the writer to run long between hand-overs, little enough that the copies are
// still in the cache when the writer reads them.
constexpr std::size_t kBufferBytes = 256 * 1024;
constexpr std::size_t kPackedBytesPerBlock = 1024 * 1024;

}  // namespace

RowBlock::RowBlock(std::size_t valuesPerRow, std::size_t rowCapacity, std::int64_t recordCapacity)
    : valuesPerRow_(valuesPerRow),
      rowCapacity_(rowCapacity),
      recordCapacity_(recordCapacity),
      // A value no row gave (a parameter outside the plan) is an empty text, not a null one.
      values_(valuesPerRow * rowCapacity, std::string_view("")),
      rowRecords_(rowCapacity) {}

void RowBlock::Begin(std::int64_t firstRecord) {
    firstRecord_ = firstRecord;
    endRecord_ = firstRecord;
    rowCount_ = 0;
    buffer_ = 0;
    bufferUsed_ = 0;
    packedBytes_ = 0;
}

std::span<std::string_view> RowBlock::NextRow() {
    // The balancing asks only while the block is not Full().
    if (rowCount_ >= rowCapacity_) throw InternalFault("the block of rows is full");
    return {values_.data() + rowCount_ * valuesPerRow_, valuesPerRow_};
}

void RowBlock::AddRow(std::int64_t record) {
    PackRow({values_.data() + rowCount_ * valuesPerRow_, valuesPerRow_});
    rowRecords_[rowCount_] = record;
    ++rowCount_;
}

void RowBlock::PackRow(std::span<std::string_view> row) {
    std::size_t bytes = 0;
    for (const std::string_view value : row) bytes += value.size();
    if (bytes == 0 || bytes > kBufferBytes) return;
    if (bufferUsed_ + bytes > kBufferBytes && buffer_ < buffers_.size()) {
        ++buffer_;
        bufferUsed_ = 0;
    }
    if (buffer_ == buffers_.size()) buffers_.emplace_back(kBufferBytes);
    char* out = buffers_[buffer_].data() + bufferUsed_;
    for (std::string_view& value : row) {
        if (value.empty()) continue;
        std::copy(value.begin(), value.end(), out);
        value = std::string_view(out, value.size());
        out += value.size();
    }
    bufferUsed_ += bytes;
    packedBytes_ += bytes;
}

bool RowBlock::Full() const {
    return rowCount_ >= rowCapacity_ || endRecord_ - firstRecord_ >= recordCapacity_ ||
           packedBytes_ >= kPackedBytesPerBlock;
}

std::span<const std::string_view> RowBlock::Row(std::size_t row) const {
    return {values_.data() + row * valuesPerRow_, valuesPerRow_};
}

}  // namespace levelizer
