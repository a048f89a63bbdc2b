/*
 * Bounds how long driver calls may block, with one background thread that sleeps until the next
 * moment something is due. Open pushes a watch, Answered restarts the clock, and Finish, called
 * when a Watch object goes, removes it; Run judges only the innermost watch and takes an expired
 * one from cancel to sever to end. The session's threads and the watching thread share their state
 * under mutex_. The actions and the observer are called with the mutex released, so a slow one
 * does not block the session's own calls into this class.
 */
#include "database/odbc/OdbcWatchdog.h"

#include <algorithm>
#include <iostream>
#include <system_error>

#include "platform/DiagnosticLine.h"
#include "platform/Error.h"

namespace levelizer::database {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A time waited, in the whole seconds that have passed.
std::chrono::seconds WholeSeconds(Clock::duration duration) {
    return std::chrono::floor<std::chrono::seconds>(duration);
}

// A limit, a part of a second counted whole, so that no limit reads as 0 s.
std::chrono::seconds LimitSeconds(std::chrono::milliseconds duration) {
    return std::chrono::ceil<std::chrono::seconds>(duration);
}

// Tells a setting that can be named to the reader as something to change from a mere description
// such as "the login limit"; the messages are worded accordingly.
bool IsVariable(const std::string& source) {
    return source.rfind("LEVELIZER_", 0) == 0;
}

}  // namespace

OdbcWatchdog::OdbcWatchdog(Actions actions, WaitObserver* observer, Timing timing)
    : actions_(std::move(actions)), observer_(observer), timing_(timing) {}

OdbcWatchdog::~OdbcWatchdog() {
    {
        // The flag is set under the mutex so that Run cannot miss the wake-up between testing
        // stop_ and going to sleep.
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // The thread exists only if a watch was ever opened. The join also waits for an action or
    // observer call still running on it, since those use members of this object.
    if (thread_.joinable()) thread_.join();
}

OdbcWatchdog::Watch OdbcWatchdog::Start(std::string phase, Limit limit, std::string aftermath) {
    return Open(std::move(phase), std::move(limit), std::move(aftermath), false);
}

OdbcWatchdog::Watch OdbcWatchdog::StartClosing(std::string phase, Limit limit) noexcept {
    try {
        return Open(std::move(phase), std::move(limit), {}, true);
    } catch (...) {
        return Watch(nullptr, 0);  // no memory for a watch: closing goes on unwatched
    }
}

// Shared by Start and StartClosing. A Watch without an owner does nothing when it goes, which is
// how callers carry on when no thread can be had.
OdbcWatchdog::Watch OdbcWatchdog::Open(std::string phase, Limit limit, std::string aftermath,
                                       bool closing) {
    std::unique_lock lock(mutex_);
    if (givenUp_ && !closing) ThrowGivenUp();
    if (!thread_.joinable()) {
        if (unwatched_) return Watch(nullptr, 0);
        try {
            // The new thread blocks on mutex_, held here, and so first sees the list with this
            // watch already in it.
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            // Without a thread nothing can watch: the calls wait as long as the driver lets
            // them, which whoever reads stderr is told, once.
            unwatched_ = true;
            // Released before writing to stderr, which may block.
            lock.unlock();
            std::cerr << DiagnosticLine(MessageKind::Warning,
                                        "no thread could be had to watch the database's "
                                        "answers; the run waits as long as the ODBC driver does")
                      << std::endl;
            return Watch(nullptr, 0);
        }
    }
    const std::uint64_t id = nextId_++;
    Active active;
    active.id = id;
    active.phase = std::move(phase);
    active.limit = std::move(limit);
    active.aftermath = std::move(aftermath);
    active_.push_back(std::move(active));
    // The clock is shared by all open watches, so opening a nested one also counts as an answer
    // for those around it.
    lastAnswer_ = Clock::now();
    lock.unlock();
    // Run may be sleeping without a time limit on an empty list, or until the later deadline of an
    // outer watch.
    wake_.notify_all();
    return Watch(this, id);
}

void OdbcWatchdog::Finish(std::uint64_t id) {
    bool wasTelling = false;
    {
        const std::lock_guard lock(mutex_);
        // Looked up by id and not popped from the end, so watches may end in any order.
        const auto found = std::find_if(active_.begin(), active_.end(),
                                        [id](const Active& active) { return active.id == id; });
        if (found != active_.end()) active_.erase(found);
        // The watch around this one becomes the innermost again and gets its full limit from now.
        lastAnswer_ = Clock::now();
        wasTelling = std::exchange(telling_, false);
    }
    wake_.notify_all();
    if (wasTelling && observer_) observer_->WaitOver();
}

void OdbcWatchdog::Answered() {
    bool wasTelling = false;
    {
        const std::lock_guard lock(mutex_);
        // Thrown while the mutex is held, as ThrowGivenUp reads givenUp_. A wait still being told
        // is then closed by Finish.
        if (givenUp_) ThrowGivenUp();
        // Run is not woken for this: it wakes at the time it had worked out, finds the clock moved
        // on, and sleeps again.
        lastAnswer_ = Clock::now();
        wasTelling = std::exchange(telling_, false);
    }
    if (wasTelling && observer_) observer_->WaitOver();
}

std::optional<std::string> OdbcWatchdog::GivenUp() const {
    const std::lock_guard lock(mutex_);
    return givenUp_;
}

void OdbcWatchdog::SetLockLimit(std::optional<std::chrono::seconds> limit) {
    const std::lock_guard lock(mutex_);
    lockLimit_ = limit;
}

void OdbcWatchdog::ThrowGivenUp() const {
    throw Error(Error::kDatabase, *givenUp_);
}

// Called with the mutex held. With a lock limit set the text names two ends of the wait, the lock
// limit first and then the watch's own limit.
std::string OdbcWatchdog::Note(const Active& active, Clock::duration silent) const {
    std::string note = "no answer from the database for " + SecondsText(WholeSeconds(silent));
    if (lockLimit_)
        note += "; a lock held by another session ends the wait after " + SecondsText(*lockLimit_);
    note += lockLimit_ ? ", no answer at all after " : "; it gives up after ";
    note += SecondsText(LimitSeconds(active.limit.duration));
    if (IsVariable(active.limit.source)) note += " (" + active.limit.source + ")";
    return note;
}

// Called with the mutex held. The stage is set before the cancel runs, so Run's next pass already
// counts the time to the sever.
void OdbcWatchdog::Expire(Active& active, Clock::time_point now) {
    active.expired = true;
    active.stage = 1;
    active.stageAt = now;
    // The first failure stands: a closing watch that expires later does not replace its text.
    if (!givenUp_) {
        std::string text = "the database gave no answer for " +
                           SecondsText(LimitSeconds(active.limit.duration)) + " while " +
                           active.phase + " (" +
                           (IsVariable(active.limit.source) ? "the limit of " : "") +
                           active.limit.source + "), so the run gave up on the connection";
        if (!active.aftermath.empty()) text += "; " + active.aftermath;
        text += ". Check the server and the network";
        if (IsVariable(active.limit.source))
            text += ", or give " + active.limit.source + " more seconds";
        givenUp_ = std::move(text);
    }
}

void OdbcWatchdog::Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (active_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const auto now = Clock::now();
        // This reference must not be used once the mutex is released, since the list may change
        // meanwhile. Each branch that unlocks therefore copies what it needs first and then starts
        // the loop afresh.
        Active& current = active_.back();
        Clock::time_point next = now + 1s;
        if (!current.expired) {
            const auto silent = now - lastAnswer_;
            const auto deadline = lastAnswer_ + current.limit.duration;
            // With a limit of 60 s and the default timing, the cancel comes after 60 s of silence,
            // the sever at 62 s and the end at 72 s.
            if (now >= deadline) {
                Expire(current, now);
                const auto cancel = actions_.cancel;
                lock.unlock();
                if (cancel) cancel();
                lock.lock();
                continue;
            }
            // By default the observer is told at about 2, 3, 4 s of silence and so on. A limit
            // shorter than tellAfter expires before anything is told.
            if (observer_ && silent >= timing_.tellAfter && (!telling_ || now - toldAt_ >= 1s)) {
                telling_ = true;
                toldAt_ = now;
                const std::string note = Note(current, silent);
                lock.unlock();
                observer_->Waiting(note);
                lock.lock();
                continue;
            }
            next = deadline;
            if (observer_)
                next = std::min(next, telling_ ? toldAt_ + 1s : lastAnswer_ + timing_.tellAfter);
        } else if (current.stage == 1) {
            next = current.stageAt + timing_.severAfter;
            if (now >= next) {
                current.stage = 2;
                current.stageAt = now;
                const auto sever = actions_.sever;
                lock.unlock();
                if (sever) sever();
                lock.lock();
                continue;
            }
        } else if (current.stage == 2) {
            next = current.stageAt + timing_.endAfter;
            if (now >= next) {
                current.stage = 3;
                const auto end = actions_.end;
                const std::string text = *givenUp_;
                lock.unlock();
                if (end) end(text);
                lock.lock();
                continue;
            }
        } else {
            next = now + 1h;  // nothing is left to try; the call is waited for
        }
        // An early or spurious wake-up does no harm, as everything is worked out again from the
        // stored times.
        wake_.wait_until(lock, next);
    }
}

}  // namespace levelizer::database
