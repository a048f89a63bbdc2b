#pragma once

#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>

#include "platform/BlockHandOver.h"

namespace levelizer {

// Calls maker.HandNextBlock(stop) on a thread of its own until it returns false or a stop is
// requested (the thread is stopped and joined when the result is destroyed). Where no thread
// can be had (the address space is limited, say) the result is empty.
template <typename Maker>
std::optional<std::jthread> HandOnThreadOfItsOwn(Maker& maker) {
    try {
        return std::jthread([&maker](std::stop_token stop) {
            while (maker.HandNextBlock(stop)) {
            }
        });
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

// The user's side of a stream: takes every block handed over, in order, gives it to
// use(block) and then back, until the stream has ended (true: the caller reads how, from
// handOver.StreamEnd()) or `use` says false (false: that block is not given back). With
// `makeHere`, the maker has no thread of its own: it fills each next block here, before it is
// taken; null when the maker runs on a thread of its own.
template <typename Block, typename Maker, typename Use>
bool UseBlocks(BlockHandOver<Block>& handOver, Maker* makeHere, Use&& use) {
    for (;;) {
        if (makeHere) makeHere->HandNextBlock({});
        Block* block = handOver.TakeReady();
        if (!block) return true;
        if (!use(*block)) return false;
        handOver.GiveBack(block);
    }
}

// Tells the maker to stop when the user's side ends, however it ends.
template <typename Block>
class MakerStop {
public:
    explicit MakerStop(BlockHandOver<Block>& handOver) : handOver_(handOver) {}
    ~MakerStop() { handOver_.StopMaker(); }
    MakerStop(const MakerStop&) = delete;
    MakerStop& operator=(const MakerStop&) = delete;

private:
    BlockHandOver<Block>& handOver_;
};

// A whole stream from `maker` (its HandNextBlock(stop) fills and hands over one block, see
// BlockMaker::Step) to `use`, as UseBlocks: the maker on a thread of its own, or, where none
// can be had, on this thread between the blocks used. The maker's thread is stopped and joined
// before this returns, however it returns, so the caller's hand-over and maker outlive it.
template <typename Block, typename Maker, typename Use>
bool StreamBlocks(BlockHandOver<Block>& handOver, Maker& maker, Use&& use) {
    const std::optional<std::jthread> making = HandOnThreadOfItsOwn(maker);
    // Declared after the thread, so destroyed before it: a maker left waiting for an empty
    // block is woken first, and then stopped and joined.
    const MakerStop<Block> stop(handOver);
    return UseBlocks(handOver, making ? nullptr : &maker, use);
}

}  // namespace levelizer
