/*
 * Moves blocks of rows between a filling and a writing thread by pointer, without copying their
 * texts. Each block circulates: TakeEmpty resets it, Hand queues it once filled, TakeReady yields
 * it in that order, and GiveBack frees it for reuse. One mutex guards both lists and the end
 * state, while a block's contents belong to whichever thread holds it.
 */
#include "conversion/RowHandOver.h"

#include <utility>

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
    // The old views stay in values_, so a span from NextRow can still show an earlier stretch's
    // values until overwritten.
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
    // Records without a row count too: from record 1 with a capacity of 100, EndOfRecord(100)
    // gives 101 - 1 and fills the block.
    return rowCount_ >= rowCapacity_ || endRecord_ - firstRecord_ >= recordCapacity_;
}

std::span<const std::string_view> RowBlock::Row(std::size_t row) const {
    return {values_.data() + row * valuesPerRow_, valuesPerRow_};
}

RowHandOver::RowHandOver(std::size_t blockCount, std::size_t valuesPerRow, std::size_t rowsPerBlock,
                         std::int64_t recordsPerBlock) {
    blocks_.reserve(blockCount);
    for (std::size_t i = 0; i < blockCount; ++i)
        blocks_.emplace_back(valuesPerRow, rowsPerBlock, recordsPerBlock);
    empty_.reserve(blockCount);
    for (RowBlock& block : blocks_) empty_.push_back(&block);
    ready_.resize(blockCount);
}

RowBlock* RowHandOver::TakeEmpty(std::stop_token stop, std::int64_t firstRecord) {
    std::unique_lock lock(mutex_);
    // A stop request ends the wait, but a block that is already empty is still returned.
    if (!changed_.wait(lock, stop, [&] { return !empty_.empty(); })) return nullptr;
    RowBlock* block = empty_.back();
    empty_.pop_back();
    lock.unlock();
    block->Begin(firstRecord);
    return block;
}

void RowHandOver::Hand(RowBlock* block) noexcept {
    {
        const std::lock_guard lock(mutex_);
        // With 3 slots, first 2 and count 1, the block goes to slot 0.
        ready_[(readyFirst_ + readyCount_) % ready_.size()] = block;
        ++readyCount_;
    }
    changed_.notify_all();
}

void RowHandOver::End(RowStreamEnd end) noexcept {
    {
        const std::lock_guard lock(mutex_);
        end_ = std::move(end);
    }
    changed_.notify_all();
}

RowBlock* RowHandOver::TakeReady() {
    std::unique_lock lock(mutex_);
    // Blocks still queued when the stream ends are delivered before nullptr.
    changed_.wait(lock, [&] { return readyCount_ > 0 || end_.kind != RowStreamEnd::Kind::kOpen; });
    if (readyCount_ == 0) return nullptr;
    RowBlock* block = ready_[readyFirst_];
    readyFirst_ = (readyFirst_ + 1) % ready_.size();
    --readyCount_;
    return block;
}

void RowHandOver::GiveBack(RowBlock* block) noexcept {
    {
        const std::lock_guard lock(mutex_);
        empty_.push_back(block);
    }
    changed_.notify_all();
}

}  // namespace levelizer
