/*
 * Builds the wait limits by starting from the defaults in WaitLimits and letting each variable
 * that is set replace its own limit. The lookup is passed in as a function, so the same checks run
 * whether the values come from the environment or elsewhere. The first bad value throws, and no
 * limits are returned.
 */
#include "database/WaitLimits.h"

#include <charconv>
#include <cstdlib>

#include "platform/Error.h"
#include "platform/TextConversions.h"

namespace levelizer::database {

namespace {

constexpr long kLongestLimit = 86400;

void Apply(const std::function<std::optional<std::string>(const char*)>& variable, const char* name,
           std::chrono::seconds& limit) {
    const std::optional<std::string> value = variable(name);
    if (!value || value->empty()) return;
    long seconds = 0;
    const char* end = value->data() + value->size();
    // from_chars takes no leading blank or plus sign and stops at the first character that is no
    // digit: "90s" leaves stop at the s, short of end, and is refused. A number too large for long
    // comes back in error.
    const auto [stop, error] = std::from_chars(value->data(), end, seconds);
    // limit is not yet assigned here, so the message can name the default, such as 20 s for the
    // lock.
    if (error != std::errc() || stop != end || seconds < 1 || seconds > kLongestLimit)
        throw Error(Error::kInvalidArgument, std::string(name) + " is " + QuotedForMessage(*value) +
                                                 ": give a whole number of seconds from 1 to " +
                                                 std::to_string(kLongestLimit) +
                                                 ", or leave it unset for " + SecondsText(limit));
    limit = std::chrono::seconds(seconds);
}

}  // namespace

WaitLimits WaitLimitsFrom(const std::function<std::optional<std::string>(const char*)>& variable) {
    WaitLimits limits;
    Apply(variable, kLockLimitVariable, limits.lock);
    Apply(variable, kReadLimitVariable, limits.read);
    Apply(variable, kWriteLimitVariable, limits.write);
    return limits;
}

WaitLimits WaitLimitsFromEnvironment() {
    return WaitLimitsFrom([](const char* name) -> std::optional<std::string> {
        if (const char* value = std::getenv(name)) return std::string(value);
        return std::nullopt;
    });
}

std::string SecondsText(std::chrono::seconds seconds) {
    return std::to_string(seconds.count()) + " s";
}

}  // namespace levelizer::database
