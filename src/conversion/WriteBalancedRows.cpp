#include "conversion/WriteBalancedRows.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion/BalanceRecord.h"
#include "conversion/BlockStream.h"
#include "conversion/RowBlock.h"
#include "output/InsertBalancedRow.h"
#include "platform/BlockHandOver.h"
#include "platform/InternalFault.h"
#include "platform/Interruption.h"

namespace levelizer {

namespace {

using RowHandOver = BlockHandOver<RowBlock>;

// The hand-over's size: a few blocks of up to 32768 values each (16 bytes a view, 512 KiB a
// block), enough for the balancing to stay ahead of the writing, and few enough for the cache.
// A block also ends after so many records, so that records without rows (parents that are not
// written) reach the writer's progress soon too.
constexpr std::size_t kBlockCount = 4;
constexpr std::size_t kValuesPerBlock = 32768;
constexpr std::int64_t kRecordsPerBlock = 8192;

// The balancing side: lays the records out in order and hands their rows over block by block,
// then says how the stream ended. Whatever goes wrong here reaches the writer as the stream's
// end, after the rows of the records before it.
class RowBalancer {
public:
    RowBalancer(const RunState& state, const RowValueLayout& values, RowHandOver& handOver)
        : state_(state),
          values_(values),
          maker_(handOver),
          next_(state.records.begin()),
          cells_(state.cells.Count()) {}

    // Fills and hands over the next block (see BlockMaker::Step).
    bool HandNextBlock(std::stop_token stop) {
        const auto end = state_.records.end();
        return maker_.Step(
            stop, record_, [&] { return next_ == end; },
            [&](RowBlock& block, std::stop_token stopped) {
                block.Begin(record_ + 1);
                while (next_ != end && !block.Full() && !stopped.stop_requested()) {
                    const auto& item = *next_;
                    ++record_;
                    if (BalanceRecordInto(state_, scratch_, *item, cells_)) {
                        const RowValues row{item->Child(), item->Parent(), item->Description(),
                                            item->Context()};
                        const std::span<std::string_view> rowValues = block.NextRow();
                        try {
                            values_.LayOut(row, cells_, rowValues);
                        } catch (const InternalFault&) {
                            throw;
                        } catch (const std::exception& e) {
                            return BlockStreamEnd{
                                BlockStreamEnd::Kind::kRowRefused, record_, e.what(), {}};
                        }
                        block.AddRow(record_);
                    }
                    block.EndOfRecord(record_);
                    ++next_;
                }
                return BlockStreamEnd{};
            });
    }

private:
    const RunState& state_;
    const RowValueLayout& values_;
    BlockMaker<RowBlock> maker_;
    ChildParents::const_iterator next_;
    std::int64_t record_ = 0;  // the last record taken, counted from 1
    // The balancing's own: the cells of the record being laid out, and the walk's scratch.
    std::vector<std::string_view> cells_;
    BalanceScratch scratch_;
};

// The writing side. Each block's rows go in as they come, progress told after each record;
// the refusal when a row was refused.
std::optional<RefusedRow> WriteBlock(const RowBlock& block, database::Command& insertCommand,
                                     RunProgress& progress, WriteCounts& counts) {
    // Between blocks, so that a Ctrl-C ends the writing after whole rows only.
    StopIfInterrupted();
    std::size_t row = 0;
    for (std::int64_t record = block.FirstRecord(); record < block.EndRecord(); ++record) {
        counts.recordsDone = record;
        if (row < block.RowCount() && block.RecordOfRow(row) == record) {
            // Marked unlikely, the refusal stays off the row's path: without the mark the
            // check of each row's outcome cost the 1M-node run about 4% more CPU time.
            if (std::optional<RefusedRow> refused =
                    InsertBalancedRow(insertCommand, block.Row(row), record)) [[unlikely]]
                return refused;
            ++counts.rowsWritten;
            ++row;
        }
        progress.Record(counts.recordsDone, counts.rowsWritten);
    }
    return std::nullopt;
}

// Writes every block the balancing hands over (on a thread of its own, or here between the
// blocks where none can be had), then acts on how the stream ended: nothing when it ended
// after its last record, else the refusal that ended it.
std::optional<RefusedRow> WriteRows(RowHandOver& handOver, RowBalancer& balancer,
                                    database::Command& insertCommand, RunProgress& progress,
                                    WriteCounts& counts) {
    std::optional<RefusedRow> refused;
    if (!StreamBlocks(handOver, balancer, [&](const RowBlock& block) {
            refused = WriteBlock(block, insertCommand, progress, counts);
            return !refused;
        }))
        return refused;
    const BlockStreamEnd& end = handOver.StreamEnd();
    switch (end.kind) {
        case BlockStreamEnd::Kind::kRowRefused:
            counts.recordsDone = end.item;
            return RefuseBalancedRow(insertCommand, end.refusal, end.item);
        case BlockStreamEnd::Kind::kFailed:
            counts.recordsDone = end.item;
            std::rethrow_exception(end.failure);
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<RefusedRow> WriteBalancedRows(const RunState& state, database::Command& insertCommand,
                                            const RowValueLayout& values, RunProgress& progress,
                                            WriteCounts& counts) {
    const std::size_t rowsPerBlock =
        std::max<std::size_t>(1, kValuesPerBlock / std::max<std::size_t>(1, values.Count()));
    RowHandOver handOver(kBlockCount, values.Count(), rowsPerBlock, kRecordsPerBlock);
    RowBalancer balancer(state, values, handOver);
    try {
        if (std::optional<RefusedRow> refused =
                WriteRows(handOver, balancer, insertCommand, progress, counts))
            return refused;
    } catch (...) {
        // The rows still kept were written before this error came: they go in first, and a
        // refused one among them ends the loop as that record's failed insert.
        if (std::optional<RefusedRow> refused = FlushBalancedRows(insertCommand)) return refused;
        throw;
    }
    return FlushBalancedRows(insertCommand);
}

}  // namespace levelizer
