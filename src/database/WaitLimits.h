#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace levelizer::database {

// How long a run waits for the database before it gives up with a reason. The host that starts
// the program waits for it to end, and the person at the host waits with it: a run that fails
// after a known time is better for them than one that never ends.
//
// - `lock`: a lock that another session or process holds on what the run reads or writes. The
//   same wait on every database: SQLite's busy wait, and on a server its own lock limit, which the
//   program sets on its connection right after the login unless the connection set one itself.
// - `read`: an answer from the database while the source is read. Generous, since a server may
//   sort a large table before it sends the first row.
// - `write`: an answer from the database while the session is set up, the insert command is
//   prepared and each batch of rows is written, and while the connection is closed.
struct WaitLimits {
    std::chrono::seconds lock{20};
    std::chrono::seconds read{600};
    std::chrono::seconds write{120};
};

// The variables that change them, each a whole number of seconds.
inline constexpr const char* kLockLimitVariable = "LEVELIZER_LOCK_TIMEOUT";
inline constexpr const char* kReadLimitVariable = "LEVELIZER_READ_TIMEOUT";
inline constexpr const char* kWriteLimitVariable = "LEVELIZER_WRITE_TIMEOUT";

// The limits with what the variables set: `variable` gives a variable's value or nothing when
// it is not set. An empty value counts as not set. Anything but a whole number of seconds from
// 1 to 86400 (a day) is refused with error 5 naming the variable.
WaitLimits WaitLimitsFrom(const std::function<std::optional<std::string>(const char*)>& variable);
// The same from the process's environment.
WaitLimits WaitLimitsFromEnvironment();

// Told while a call to the database keeps the run waiting, so that a person watching can be
// told what the run waits for and how long it will wait. Called from whichever thread learns
// of the wait (the thread in the call, or the watchdog of a server connection), so an observer
// must take calls from any thread.
class WaitObserver {
public:
    // `note` says what the run waits for and for how long it will wait at most; it is told
    // again as the wait goes on.
    virtual void Waiting(std::string_view note) = 0;
    // The wait that was told is over.
    virtual void WaitOver() = 0;

protected:
    ~WaitObserver() = default;
};

// The waits of one connection: its limits and who is told of a wait (nobody: nullptr).
struct WaitSettings {
    WaitLimits limits;
    WaitObserver* observer = nullptr;
};

// "20 s", as the messages give a limit.
std::string SecondsText(std::chrono::seconds seconds);

}  // namespace levelizer::database
