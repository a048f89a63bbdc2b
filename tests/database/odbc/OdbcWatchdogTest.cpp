// The watchdog of an ODBC session, with stand-ins for what it does to a call that gets no
// answer (cancel, shut the sockets down, end the process): no driver can be made to ignore a
// cancel and a shut-down socket on demand, while the servers' own tests show the real ways a call
// ends.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "database/odbc/OdbcWatchdog.h"
#include "platform/ExpectError.h"

namespace levelizer::database {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// What happened to the call, in order, as the watchdog's actions and the call itself saw it.
class Call {
public:
    void Note(const std::string& what, bool release) {
        const std::lock_guard lock(mutex_);
        events_.push_back(what);
        released_ = released_ || release;
        changed_.notify_all();
    }
    // Blocks as a driver call does until an action lets it go (or a test's own bound passes).
    void Block() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 10s, [&] { return released_; });
    }
    std::vector<std::string> Events() {
        const std::lock_guard lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
    bool released_ = false;
};

class Observer : public WaitObserver {
public:
    void Waiting(std::string_view note) override { call.Note("told: " + std::string(note), false); }
    void WaitOver() override { call.Note("over", false); }
    Call call;
};

constexpr OdbcWatchdog::Timing kQuick{200ms, 200ms, 250ms};
const OdbcWatchdog::Limit kLimit{500ms, "LEVELIZER_WRITE_TIMEOUT"};

TEST(OdbcWatchdog, ACallWithoutAnAnswerIsEndedStepByStepUntilItComesBack) {
    struct Case {
        const char* releasedBy;
        std::vector<std::string> events;
    } cases[] = {
        {"cancel", {"cancel"}},
        {"sever", {"cancel", "sever"}},
        {"end", {"cancel", "sever", "end"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.releasedBy);
        Call call;
        std::string ended;
        OdbcWatchdog::Actions actions;
        actions.cancel = [&] { call.Note("cancel", c.releasedBy == std::string("cancel")); };
        actions.sever = [&] { call.Note("sever", c.releasedBy == std::string("sever")); };
        actions.end = [&](const std::string& text) {
            ended = text;
            call.Note("end", true);
        };
        OdbcWatchdog watchdog(actions, nullptr, kQuick);
        const auto start = Clock::now();
        {
            const auto watch = watchdog.Start("writing the batch of records 1 to 2", kLimit,
                                              "the earlier batches stay");
            call.Block();
        }
        const auto took = Clock::now() - start;
        EXPECT_EQ(call.Events(), c.events);
        EXPECT_GE(took, 450ms);
        EXPECT_LT(took, 2s);

        const auto givenUp = watchdog.GivenUp();
        ASSERT_TRUE(givenUp);
        EXPECT_EQ(*givenUp,
                  "the database gave no answer for 1 s while writing the batch of records 1 to 2 "
                  "(the limit of LEVELIZER_WRITE_TIMEOUT), so the run gave up on the connection; "
                  "the earlier batches stay. Check the server and the network, or give "
                  "LEVELIZER_WRITE_TIMEOUT more seconds");
        if (std::string(c.releasedBy) == "end") {
            EXPECT_EQ(ended, *givenUp);
        }
        // Every later call fails at once with it; closing the connection still goes on.
        const std::string later = testing::ExpectError(
            Error::kDatabase, [&] { const auto again = watchdog.Start("reading", kLimit); });
        EXPECT_EQ(later, *givenUp);
        testing::ExpectError(Error::kDatabase, [&] { watchdog.Answered(); });
        const auto closing = watchdog.StartClosing("closing the connection", kLimit);
    }
}

TEST(OdbcWatchdog, AnswersKeepTheLimitFreshAndASilenceIsToldUntilItEnds) {
    Observer observer;
    OdbcWatchdog::Actions actions;
    actions.cancel = [&] { observer.call.Note("cancel", true); };
    OdbcWatchdog watchdog(actions, &observer, kQuick);
    watchdog.SetLockLimit(20s);
    {
        const auto watch = watchdog.Start("writing rows one by one", kLimit);
        // Twice the limit in all, but never more than a fifth of it without an answer.
        for (int row = 0; row < 10; ++row) {
            std::this_thread::sleep_for(100ms);
            watchdog.Answered();
        }
        std::this_thread::sleep_for(300ms);  // past tellAfter, short of the limit
    }
    EXPECT_FALSE(watchdog.GivenUp());
    EXPECT_THAT(observer.call.Events(),
                ElementsAre(HasSubstr("told: no answer from the database for 0 s; a lock held by "
                                      "another session ends the wait after 20 s, no answer at all "
                                      "after 1 s (LEVELIZER_WRITE_TIMEOUT)"),
                            "over"));
}

}  // namespace
}  // namespace levelizer::database
