#include "conversion/SourceRowQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/RunState.h"
#include "platform/Error.h"
#include "platform/ExpectError.h"

namespace levelizer {
namespace {

using testing::ExpectError;

std::vector<std::string> ChildKeys(const RunState& state) {
    std::vector<std::string> keys;
    for (const auto& record : state.records) keys.emplace_back(record->Child());
    return keys;
}

// Rows go in in the order they were pushed, held back for a few rows: some are still waiting
// until the queue is flushed, and then all are in.
TEST(SourceRowQueue, EntersRowsInTheirOrderByTheFlushAtTheLatest) {
    RunState state(3, false);
    SourceRowQueue queue(state);
    std::vector<std::string> keys;
    for (int i = 1; i <= 100; ++i) keys.push_back("R" + std::to_string(i));
    for (const std::string& key : keys) queue.Push(key, "TOP", "", "");
    EXPECT_LT(state.records.Count(), 100);
    EXPECT_GT(state.records.Count(), 0);
    queue.Flush();
    EXPECT_EQ(ChildKeys(state), keys);
    queue.Flush();
    EXPECT_EQ(state.records.Count(), 100);
}

// A row that cannot be entered fails in its turn, whether that comes at a later push or at the
// flush: the rows before it are in, and it and the rows behind it are not.
TEST(SourceRowQueue, AFailingRowComesInItsTurn) {
    struct Case {
        int rows;
        int failing;  // the row whose key repeats row 3's
    } cases[] = {{100, 20}, {100, 99}, {10, 5}, {100, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        RunState state(3, false);
        std::vector<std::string> keys;
        for (int i = 1; i <= c.rows; ++i)
            keys.push_back(i == c.failing ? "r3" : "R" + std::to_string(i));
        const std::vector<std::string> before(keys.begin(), keys.begin() + (c.failing - 1));
        ExpectError(Error::kDuplicateKey, [&] {
            SourceRowQueue queue(state);
            for (const std::string& key : keys) queue.Push(key, "", "", "");
            queue.Flush();
        });
        EXPECT_EQ(ChildKeys(state), before);
    }
}

}  // namespace
}  // namespace levelizer
