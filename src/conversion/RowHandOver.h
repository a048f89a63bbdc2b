#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace levelizer {

// The balanced rows of a stretch of consecutive records, as the values of the insert
// command's parameters (views; see RowValueLayout). Records are counted from 1 in the order of
// the write loop; a record that yields no row has no values but is part of the stretch.
class RowBlock {
public:
    RowBlock(std::size_t valuesPerRow, std::size_t rowCapacity, std::int64_t recordCapacity);

    // Empties the block for the stretch that begins at `firstRecord`.
    void Begin(std::int64_t firstRecord);

    std::int64_t FirstRecord() const { return firstRecord_; }
    // One past the last record of the stretch.
    std::int64_t EndRecord() const { return endRecord_; }
    std::size_t RowCount() const { return rowCount_; }

    // The room of the next row's values; AddRow makes it part of the block.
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
    std::vector<std::string_view> values_;
    std::vector<std::int64_t> rowRecords_;
};

// How the stream of blocks ended, after the rows of the last block handed over.
struct RowStreamEnd {
    enum class Kind { kOpen, kDone, kRowRefused, kFailed };
    Kind kind = Kind::kOpen;
    // kRowRefused, kFailed: the record whose row could not be laid out, or at which the error
    // came; its row, if any, is in no block.
    std::int64_t record = 0;
    std::string refusal;         // kRowRefused: why the row's values could not be laid out
    std::exception_ptr failure;  // kFailed: what was thrown
};

// Hands blocks of balanced rows from the thread that balances them to the thread that writes
// them, in order, through a fixed set of blocks: the balancing runs at most that many blocks
// ahead of the writing, so the rows waiting in memory stay bounded. The balancing takes an
// empty block, fills it and hands it over; the writer takes the blocks in the order they were
// handed over and gives each back once its rows have been written (their views are bound in
// place until then). After the last block the balancing says how the stream ended.
class RowHandOver {
public:
    RowHandOver(std::size_t blockCount, std::size_t valuesPerRow, std::size_t rowsPerBlock,
                std::int64_t recordsPerBlock);
    RowHandOver(const RowHandOver&) = delete;
    RowHandOver& operator=(const RowHandOver&) = delete;

    // The balancing's side. TakeEmpty waits for a block the writer gave back; nullptr when
    // `stop` was requested meanwhile (the writer has stopped).
    RowBlock* TakeEmpty(std::stop_token stop, std::int64_t firstRecord);
    void Hand(RowBlock* block) noexcept;
    void End(RowStreamEnd end) noexcept;

    // The writer's side. TakeReady waits for the next block; nullptr once every block handed
    // over has been taken and the stream has ended (see StreamEnd).
    RowBlock* TakeReady();
    void GiveBack(RowBlock* block) noexcept;
    const RowStreamEnd& StreamEnd() const { return end_; }

private:
    std::vector<RowBlock> blocks_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    // Both hold at most every block, so their room is taken once and handing over never
    // allocates. `ready_` is a ring in the order the blocks were handed over.
    std::vector<RowBlock*> empty_;
    std::vector<RowBlock*> ready_;
    std::size_t readyFirst_ = 0;
    std::size_t readyCount_ = 0;
    RowStreamEnd end_;
};

}  // namespace levelizer
