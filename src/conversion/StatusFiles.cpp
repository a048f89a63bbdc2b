/*
 * Builds the status and log paths and writes a run's outcome to them, each write replacing the
 * whole file. MarkFailure comes first in a run, as it also empties the log; a message logged
 * before it would be lost.
 */
#include "conversion/StatusFiles.h"

#include "platform/Error.h"
#include "platform/PathExamples.h"
#include "platform/SingleByteTextFile.h"
#include "platform/TextConversions.h"

namespace levelizer {

namespace {

constexpr std::string_view kFailure = "FAILURE";
constexpr std::string_view kSuccess = "SUCCESS";

}  // namespace

StatusFiles StatusFiles::FromSwitch(const std::string& value) {
    std::size_t first = value.find('@');
    if (first == std::string::npos)
        throw Error(Error::kInvalidArgument,
                    "the value " + QuotedForMessage(value) +
                        " of switch N names no status file: it needs a folder, \"@\" and a "
                        "number, such as " +
                        std::string(kStatusSwitchExample));
    std::size_t second = value.find('@', first + 1);
    std::string number = value.substr(
        first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    // With "out/@12@x" this gives "out/TRVL12.txt"; the text after the second "@" is dropped.
    return StatusFiles(value.substr(0, first) + "TRVL" + number + ".txt");
}

StatusFiles::StatusFiles(std::string statusPath) : statusPath_(std::move(statusPath)) {}

std::string StatusFiles::LogPath() const {
    // Without this check the unsigned subtraction below would wrap around for a shorter path.
    if (statusPath_.size() < 4)
        throw Error(Error::kInvalidArgument, "the status file path '" + statusPath_ +
                                                 "' is too short to name a log file beside it");
    return statusPath_.substr(0, statusPath_.size() - 4) + ".log";
}

void StatusFiles::MarkFailure() const {
    // Written before the log path is worked out, so "FAILURE" stands even if the log cannot be
    // named or emptied.
    WriteWholeTextFile(statusPath_, kFailure);
    WriteWholeTextFile(LogPath(), "");
}

void StatusFiles::Log(std::string_view message) const {
    WriteWholeTextFile(LogPath(), message);
}

void StatusFiles::MarkSuccess() const {
    try {
        WriteWholeTextFile(statusPath_, kSuccess);
    } catch (...) {
        try {
            // An error from this attempt is swallowed, so that the caller gets the one that
            // stopped "SUCCESS" from being written.
            MarkFailure();
        } catch (...) {
        }
        throw;
    }
}

}  // namespace levelizer
