#pragma once

// Blocks of consecutive numbers and their maker: the items of the tests of handing blocks over.

#include <cstdint>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/BlockHandOver.h"

namespace levelizer::testing {

// A block of consecutive numbers, the items of these tests.
struct NumberBlock {
    explicit NumberBlock(std::size_t capacity) : capacity(capacity) {}
    std::size_t capacity;
    std::vector<std::int64_t> items;
};

using NumberHandOver = BlockHandOver<NumberBlock>;

// Hands over the numbers 1 to `last` in blocks. At `failAt` the filling throws, at `refuseAt`
// it ends the stream with that item refused (0: never).
class NumberMaker {
public:
    NumberMaker(NumberHandOver& handOver, std::int64_t last, std::int64_t failAt = 0,
                std::int64_t refuseAt = 0)
        : maker_(handOver), last_(last), failAt_(failAt), refuseAt_(refuseAt) {}

    bool HandNextBlock(std::stop_token stop) {
        return maker_.Step(
            stop, next_, [&] { return next_ > last_; },
            [&](NumberBlock& block, std::stop_token) {
                block.items.clear();
                while (next_ <= last_ && block.items.size() < block.capacity) {
                    if (next_ == failAt_)
                        throw std::runtime_error("no item " + std::to_string(next_));
                    if (next_ == refuseAt_)
                        return BlockStreamEnd{
                            BlockStreamEnd::Kind::kRowRefused, next_, "refused", {}};
                    block.items.push_back(next_++);
                }
                return BlockStreamEnd{};
            });
    }

private:
    BlockMaker<NumberBlock> maker_;
    std::int64_t last_;
    std::int64_t failAt_;
    std::int64_t refuseAt_;
    std::int64_t next_ = 1;  // the item whose turn it is
};

inline std::vector<std::int64_t> OneTo(std::int64_t last) {
    std::vector<std::int64_t> items;
    for (std::int64_t i = 1; i <= last; ++i) items.push_back(i);
    return items;
}

}  // namespace levelizer::testing
