#include "conversion/BlockStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "conversion/ParallelParts.h"
#include "platform/NumberBlocks.h"

namespace levelizer {
namespace {

using testing::NumberBlock;
using testing::NumberHandOver;
using testing::NumberMaker;
using testing::OneTo;

// Both ways a stream runs: the maker on a thread of its own, and, as where no thread can be
// had, on the user's thread between the blocks used. Either way the user sees the same items
// in the same order and the same end; a user that stops early or throws ends the stream there,
// with the maker's thread stopped and joined, so nothing outlives the call.
TEST(StreamBlocks, SameItemsAndEndWithOrWithoutTheMakersThread) {
    enum class Ending { kToTheEnd, kUserStops, kUserThrows, kMakerFails };
    struct Case {
        const char* what;
        Ending ending;
        bool result;
        std::int64_t lastUsed;
        BlockStreamEnd::Kind kind;
    } cases[] = {
        {"to the end", Ending::kToTheEnd, true, 5000, BlockStreamEnd::Kind::kDone},
        {"the user stops", Ending::kUserStops, false, 700, BlockStreamEnd::Kind::kOpen},
        {"the user throws", Ending::kUserThrows, false, 700, BlockStreamEnd::Kind::kOpen},
        {"the maker fails", Ending::kMakerFails, true, 3332, BlockStreamEnd::Kind::kFailed},
    };
    for (const bool ownThread : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (ownThread ? ", own thread" : ", one thread"));
            NumberHandOver handOver(3, std::size_t{7});
            NumberMaker maker(handOver, 5000, c.ending == Ending::kMakerFails ? 3333 : 0);
            std::vector<std::int64_t> used;
            const auto use = [&](const NumberBlock& block) {
                used.insert(used.end(), block.items.begin(), block.items.end());
                if (used.size() == 700 && c.ending == Ending::kUserStops) return false;
                if (used.size() == 700 && c.ending == Ending::kUserThrows)
                    throw std::runtime_error("the user fails");
                return true;
            };
            bool result = false;
            try {
                result = ownThread ? StreamBlocks(handOver, maker, use)
                                   : UseBlocks(handOver, &maker, use);
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(c.ending, Ending::kUserThrows) << e.what();
            }
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(used, OneTo(c.lastUsed));
            // A maker that was left waiting has stopped: it hands nothing more.
            if (c.ending == Ending::kUserStops || c.ending == Ending::kUserThrows) {
                EXPECT_EQ(handOver.StreamEnd().kind, BlockStreamEnd::Kind::kOpen);
            } else {
                EXPECT_EQ(handOver.StreamEnd().kind, c.kind);
            }
        }
    }
}

// Every part runs exactly once, part 0 on the calling thread; a failure comes out only after
// every part has ended, and it is that of the lowest part.
TEST(RunInParts, EveryPartOnceThenTheLowestFailure) {
    struct Case {
        std::size_t parts;
        std::vector<std::size_t> failing;
    } cases[] = {{1, {}}, {4, {}}, {4, {3, 1}}, {3, {0, 2}}, {6, {5}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parts);
        std::vector<std::atomic<int>> runs(c.parts);
        std::atomic<std::size_t> ended = 0;
        std::mutex idsMutex;
        std::vector<std::thread::id> ids(c.parts);
        std::size_t endedWhenCaught = 0;
        std::size_t failedPart = c.parts;
        try {
            RunInParts(c.parts, [&](std::size_t part) {
                ++runs[part];
                {
                    const std::lock_guard lock(idsMutex);
                    ids[part] = std::this_thread::get_id();
                }
                // The failing parts end first, so that a failure said at once would be seen.
                for (const std::size_t failing : c.failing) {
                    if (failing == part) {
                        ++ended;
                        throw std::out_of_range(std::to_string(part));
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ++ended;
            });
        } catch (const std::out_of_range& e) {
            endedWhenCaught = ended;
            failedPart = std::stoul(e.what());
        }
        for (std::size_t part = 0; part < c.parts; ++part) EXPECT_EQ(runs[part], 1) << part;
        EXPECT_EQ(ids[0], std::this_thread::get_id());
        if (c.failing.empty()) {
            EXPECT_EQ(failedPart, c.parts);
        } else {
            std::size_t lowest = c.failing[0];
            for (const std::size_t failing : c.failing) lowest = std::min(lowest, failing);
            EXPECT_EQ(failedPart, lowest);
            EXPECT_EQ(endedWhenCaught, c.parts);
        }
    }
}

}  // namespace
}  // namespace levelizer
