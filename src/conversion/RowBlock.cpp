#include "conversion/RowBlock.h"

#include "platform/Error.h"

namespace levelizer {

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
}

std::span<std::string_view> RowBlock::NextRow() {
    if (rowCount_ >= rowCapacity_) throw Error(Error::kOutOfRange, "the block of rows is full");
    return {values_.data() + rowCount_ * valuesPerRow_, valuesPerRow_};
}

void RowBlock::AddRow(std::int64_t record) {
    rowRecords_[rowCount_] = record;
    ++rowCount_;
}

bool RowBlock::Full() const {
    return rowCount_ >= rowCapacity_ || endRecord_ - firstRecord_ >= recordCapacity_;
}

std::span<const std::string_view> RowBlock::Row(std::size_t row) const {
    return {values_.data() + row * valuesPerRow_, valuesPerRow_};
}

}  // namespace levelizer
