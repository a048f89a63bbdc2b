#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "database/WaitLimits.h"

namespace levelizer::database {

// Watches the calls that one ODBC session makes to its driver, so that no call waits for the
// database without a limit. A driver call blocks until the server answers; a server that hangs,
// or a network that drops everything without closing the connection, would hold the run (and
// the host that waits for it) for as long as TCP keeps the connection: hours.
//
// The session starts a watch around each span of calls that waits for the server (running the
// source query, fetching rows, preparing, sending a batch, closing) and says so when an answer
// comes. When the innermost watch has gone without an answer for its limit, the session is
// given up: every later call fails at once with a text that names what was being done and the
// limit, and the call in flight is ended, step by step, until it returns:
// 1. the driver is asked to cancel the statements (SQLCancel), on a thread of its own, since a
//    cancel that has to reach the same silent server may never return;
// 2. `severAfter` later, the sockets the session opened are shut down, which makes any call
//    blocked on them return with a lost connection;
// 3. `endAfter` after that, a call that is still not back (a driver that has none of these
//    ways out) ends the process: the failure goes to stderr and the exit status is 1, while
//    the status file already says FAILURE and the server keeps only what was committed.
// While a call goes without an answer for `tellAfter` or more, the observer is told so about
// once a second, with the limits that will end the wait.
class OdbcWatchdog {
public:
    // Each is called on the watching thread. The cancel must return at once: a driver's
    // cancel may block for good, so it is to run on a thread of its own.
    struct Actions {
        std::function<void()> cancel;
        std::function<void()> sever;
        std::function<void(const std::string&)> end;  // must not return
    };
    struct Timing {
        std::chrono::milliseconds severAfter{2000};
        std::chrono::milliseconds endAfter{10000};
        std::chrono::milliseconds tellAfter{2000};
    };
    // What a watch's limit is and what sets it ("LEVELIZER_WRITE_TIMEOUT", "the login limit").
    struct Limit {
        std::chrono::milliseconds duration;
        std::string source;
    };

    OdbcWatchdog(Actions actions, WaitObserver* observer, Timing timing);
    explicit OdbcWatchdog(Actions actions, WaitObserver* observer = nullptr)
        : OdbcWatchdog(std::move(actions), observer, Timing{}) {}
    // Stops the watching thread. A cancel still inside the driver is left to finish on its own.
    ~OdbcWatchdog();
    OdbcWatchdog(const OdbcWatchdog&) = delete;
    OdbcWatchdog& operator=(const OdbcWatchdog&) = delete;

    // One watched span of calls, from Start to the end of the object's life.
    class Watch {
    public:
        Watch(Watch&& other) noexcept
            : owner_(std::exchange(other.owner_, nullptr)), id_(other.id_) {}
        Watch& operator=(Watch&&) = delete;
        ~Watch() {
            if (owner_) owner_->Finish(id_);
        }

    private:
        friend class OdbcWatchdog;
        Watch(OdbcWatchdog* owner, std::uint64_t id) : owner_(owner), id_(id) {}
        OdbcWatchdog* owner_;
        std::uint64_t id_;
    };

    // Watches the calls made until the watch goes. `phase` says what they do ("writing the
    // batch of records 1001 to 2000"), `aftermath` what a person should know of the data when
    // they fail (may be empty). Throws the failure when the session was given up already.
    [[nodiscard]] Watch Start(std::string phase, Limit limit, std::string aftermath = {});
    // The same for closing the connection, which must go on after a failure: never throws.
    [[nodiscard]] Watch StartClosing(std::string phase, Limit limit) noexcept;
    // An answer came: the limit runs afresh. Throws the failure when the session was given up.
    void Answered();

    // The text of the failure once a watch ran out; nothing before.
    std::optional<std::string> GivenUp() const;
    // The lock limit in force on the connection, for the note told while a call waits.
    void SetLockLimit(std::optional<std::chrono::seconds> limit);

private:
    struct Active {
        std::uint64_t id = 0;
        std::string phase;
        Limit limit{};
        std::string aftermath;
        bool expired = false;
        int stage = 0;  // 1 cancelled, 2 severed, 3 ended
        std::chrono::steady_clock::time_point stageAt;
    };

    Watch Open(std::string phase, Limit limit, std::string aftermath, bool closing);
    void Finish(std::uint64_t id);
    void Run();
    void Expire(Active& active, std::chrono::steady_clock::time_point now);
    std::string Note(const Active& active, std::chrono::steady_clock::duration silent) const;
    [[noreturn]] void ThrowGivenUp() const;

    Actions actions_;
    WaitObserver* observer_;
    Timing timing_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Active> active_;  // innermost last
    std::uint64_t nextId_ = 1;
    std::chrono::steady_clock::time_point lastAnswer_;
    std::optional<std::string> givenUp_;
    std::optional<std::chrono::seconds> lockLimit_;
    bool telling_ = false;
    std::chrono::steady_clock::time_point toldAt_;
    bool stop_ = false;
    bool unwatched_ = false;  // no thread could be had
    std::thread thread_;      // started with the first watch; last: joined before the rest goes
};

}  // namespace levelizer::database
