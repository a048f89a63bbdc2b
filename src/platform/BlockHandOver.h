#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace levelizer {

// How a stream of blocks ended, after the last block handed over.
struct BlockStreamEnd {
    enum class Kind { kOpen, kDone, kRowRefused, kFailed };
    Kind kind = Kind::kOpen;
    // kRowRefused, kFailed: the item (record or row, counted from 1) whose turn it was when the
    // stream ended; it is in no block.
    std::int64_t item = 0;
    std::string refusal;         // kRowRefused: why that row could not be made
    std::exception_ptr failure;  // kFailed: what was thrown
};

// Hands blocks of work from one thread that makes them to one that uses them, in order,
// through a fixed set of blocks: the maker runs at most that many blocks ahead, so what waits
// in memory stays bounded. The maker takes an empty block, fills it and hands it over; the
// user takes the blocks in the order they were handed over and gives each back once it is
// done with it (until then the block's memory stays as it is). After its last block the maker
// says how the stream ended; a user that stops early says so (StopMaker), which ends the
// maker's wait for an empty block.
//
// The user's stop is a flag under the hand-over's own lock, not a wait on a stop token: with
// MinGW's standard library (GCC 12) a stop requested while another thread waits through a stop
// callback can leave that thread waiting for good, as seen under wine.
template <typename Block>
class BlockHandOver {
public:
    // `blockCount` blocks, each made from `blockArguments`.
    template <typename... Arguments>
    explicit BlockHandOver(std::size_t blockCount, const Arguments&... blockArguments) {
        blocks_.reserve(blockCount);
        for (std::size_t i = 0; i < blockCount; ++i) blocks_.emplace_back(blockArguments...);
        empty_.reserve(blockCount);
        for (Block& block : blocks_) empty_.push_back(&block);
        ready_.resize(blockCount);
    }
    BlockHandOver(const BlockHandOver&) = delete;
    BlockHandOver& operator=(const BlockHandOver&) = delete;

    // The maker's side. TakeEmpty waits for a block given back; nullptr once the user has
    // stopped (StopMaker).
    Block* TakeEmpty() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !empty_.empty() || makerStopped_; });
        if (makerStopped_) return nullptr;
        Block* block = empty_.back();
        empty_.pop_back();
        return block;
    }
    void Hand(Block* block) noexcept {
        {
            const std::lock_guard lock(mutex_);
            ready_[(readyFirst_ + readyCount_) % ready_.size()] = block;
            ++readyCount_;
        }
        changed_.notify_all();
    }
    void End(BlockStreamEnd end) noexcept {
        {
            const std::lock_guard lock(mutex_);
            end_ = std::move(end);
        }
        changed_.notify_all();
    }

    // The user's side. TakeReady waits for the next block; nullptr once every block handed
    // over has been taken and the stream has ended (see StreamEnd).
    Block* TakeReady() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock,
                      [&] { return readyCount_ > 0 || end_.kind != BlockStreamEnd::Kind::kOpen; });
        if (readyCount_ == 0) return nullptr;
        Block* block = ready_[readyFirst_];
        readyFirst_ = (readyFirst_ + 1) % ready_.size();
        --readyCount_;
        return block;
    }
    void GiveBack(Block* block) noexcept {
        {
            const std::lock_guard lock(mutex_);
            empty_.push_back(block);
        }
        changed_.notify_all();
    }
    // The user takes no more blocks: a maker waiting for an empty block, or asking for one
    // later, gets none.
    void StopMaker() noexcept {
        {
            const std::lock_guard lock(mutex_);
            makerStopped_ = true;
        }
        changed_.notify_all();
    }
    // Read by the user once TakeReady has said that the stream ended.
    const BlockStreamEnd& StreamEnd() const { return end_; }

private:
    std::vector<Block> blocks_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Both hold at most every block, so their memory is taken once and handing over never
    // allocates. `ready_` is a ring in the order the blocks were handed over.
    std::vector<Block*> empty_;
    std::vector<Block*> ready_;
    std::size_t readyFirst_ = 0;
    std::size_t readyCount_ = 0;
    bool makerStopped_ = false;
    BlockStreamEnd end_;
};

// The maker's side of a stream, the same for every maker: one block at a time taken empty,
// filled and handed over, and the stream's end said once.
template <typename Block>
class BlockMaker {
public:
    explicit BlockMaker(BlockHandOver<Block>& handOver) : handOver_(handOver) {}

    // Fills and hands over the next block; false once the stream has ended, or when the user
    // has stopped (StopMaker, or `stop` requested: nothing here matters then). `done()` tells that
    // nothing is left. `fill(block, stop)` fills the block taken until it is full, nothing is left
    // or a stop is requested, and gives kOpen, or the end it came to after the block's items (a
    // refused item). `item` is the item whose turn it is: a failure thrown meanwhile ends the
    // stream there, after the items of the block filled so far.
    template <typename Done, typename Fill>
    bool Step(std::stop_token stop, const std::int64_t& item, Done done, Fill fill) {
        if (ended_) return false;
        Block* block = nullptr;
        try {
            if (done()) return End({BlockStreamEnd::Kind::kDone, item, {}, {}});
            if (!(block = handOver_.TakeEmpty())) return false;
            BlockStreamEnd early = fill(*block, stop);
            if (stop.stop_requested()) return false;
            handOver_.Hand(std::exchange(block, nullptr));
            if (early.kind != BlockStreamEnd::Kind::kOpen) return End(std::move(early));
            return true;
        } catch (...) {
            if (block) handOver_.Hand(block);
            return End({BlockStreamEnd::Kind::kFailed, item, {}, std::current_exception()});
        }
    }

private:
    bool End(BlockStreamEnd end) {
        ended_ = true;
        handOver_.End(std::move(end));
        return false;
    }

    BlockHandOver<Block>& handOver_;
    bool ended_ = false;
};

}  // namespace levelizer
