#include "platform/BlockHandOver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "platform/NumberBlocks.h"

namespace levelizer {
namespace {

using testing::NumberBlock;
using testing::NumberHandOver;
using testing::NumberMaker;
using testing::OneTo;

struct Taken {
    std::vector<std::int64_t> items;
    std::set<const NumberBlock*> blocks;
};

// Everything handed over, in the order it is taken, each block given back after it.
Taken TakeAll(NumberHandOver& handOver) {
    Taken taken;
    while (NumberBlock* block = handOver.TakeReady()) {
        taken.items.insert(taken.items.end(), block->items.begin(), block->items.end());
        taken.blocks.insert(block);
        handOver.GiveBack(block);
    }
    return taken;
}

// However the stream ends, the user gets every item made before the end, in order, through no
// more than the fixed set of blocks, and then the end, with the item it came at.
TEST(BlockHandOver, HandsItemsInOrderThenTheStreamsEnd) {
    using Kind = BlockStreamEnd::Kind;
    struct Case {
        const char* what;
        std::int64_t failAt, refuseAt;
        std::int64_t lastTaken;
        Kind kind;
        std::int64_t item;
    } cases[] = {
        {"to its end", 0, 0, 20000, Kind::kDone, 20001},
        {"a fault inside a block", 12345, 0, 12344, Kind::kFailed, 12345},
        {"a fault at a block's first item", 701, 0, 700, Kind::kFailed, 701},
        {"a refused item", 0, 9999, 9998, Kind::kRowRefused, 9999},
        {"a fault before any item", 1, 0, 0, Kind::kFailed, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NumberHandOver handOver(3, std::size_t{7});
        NumberMaker maker(handOver, 20000, c.failAt, c.refuseAt);
        Taken taken;
        {
            std::jthread making([&](std::stop_token stop) {
                while (maker.HandNextBlock(stop)) {
                }
            });
            taken = TakeAll(handOver);
        }
        EXPECT_EQ(taken.items, OneTo(c.lastTaken));
        EXPECT_LE(taken.blocks.size(), 3u);
        const BlockStreamEnd& end = handOver.StreamEnd();
        EXPECT_EQ(end.kind, c.kind);
        EXPECT_EQ(end.item, c.item);
        if (c.kind == Kind::kRowRefused) {
            EXPECT_EQ(end.refusal, "refused");
        }
        if (c.kind == Kind::kFailed) {
            ASSERT_TRUE(end.failure);
            EXPECT_THROW(
                {
                    try {
                        std::rethrow_exception(end.failure);
                    } catch (const std::runtime_error& e) {
                        EXPECT_EQ(std::string(e.what()), "no item " + std::to_string(c.item));
                        throw;
                    }
                },
                std::runtime_error);
        } else {
            EXPECT_FALSE(end.failure);
        }
        // The end is said once: the maker has nothing more to hand, and the user nothing more
        // to take.
        EXPECT_FALSE(maker.HandNextBlock({}));
        EXPECT_EQ(handOver.TakeReady(), nullptr);
    }
}

// A user that stops taking leaves the maker waiting for an empty block: the user's stop ends
// that wait, the maker hands nothing more and says no end; what it handed before stays there to
// be taken.
TEST(BlockHandOver, AStopEndsTheMakersWaitForABlock) {
    NumberHandOver handOver(2, std::size_t{5});
    NumberMaker maker(handOver, 1000);
    std::atomic<int> blocksHanded = 0;
    std::atomic<bool> makerEnded = false;
    std::jthread making([&](std::stop_token stop) {
        while (maker.HandNextBlock(stop)) ++blocksHanded;
        makerEnded = true;
    });
    while (blocksHanded < 2) std::this_thread::yield();
    EXPECT_FALSE(makerEnded);
    handOver.StopMaker();
    making.join();
    EXPECT_TRUE(makerEnded);
    EXPECT_EQ(blocksHanded, 2);
    EXPECT_EQ(handOver.StreamEnd().kind, BlockStreamEnd::Kind::kOpen);
    std::vector<std::int64_t> items;
    for (int i = 0; i < 2; ++i) {
        NumberBlock* block = handOver.TakeReady();
        ASSERT_NE(block, nullptr);
        items.insert(items.end(), block->items.begin(), block->items.end());
    }
    EXPECT_EQ(items, OneTo(10));
}

// Without a thread of its own the maker runs on the user's thread, one block before each take:
// the same items in the same order, through one block at a time.
TEST(BlockHandOver, MakerAndUserOnOneThread) {
    NumberHandOver handOver(4, std::size_t{3});
    NumberMaker maker(handOver, 100, 0, 50);
    Taken taken;
    for (;;) {
        maker.HandNextBlock({});
        NumberBlock* block = handOver.TakeReady();
        if (!block) break;
        taken.items.insert(taken.items.end(), block->items.begin(), block->items.end());
        taken.blocks.insert(block);
        handOver.GiveBack(block);
    }
    EXPECT_EQ(taken.items, OneTo(49));
    EXPECT_EQ(taken.blocks.size(), 1u);
    EXPECT_EQ(handOver.StreamEnd().kind, BlockStreamEnd::Kind::kRowRefused);
    EXPECT_EQ(handOver.StreamEnd().item, 50);
}

}  // namespace
}  // namespace levelizer
