#pragma once

#include <string>
#include <string_view>

namespace levelizer {

// The two files through which the host learns a run's outcome: the status file, which holds
// one word, and the log beside it, which holds at most one message. This value owns both
// names and every write to them, so that no other part spells the words or the naming rule.
//
// Each write replaces a file's whole content at once (WriteWholeTextFile): a reader never
// sees a mix of two runs, and a link, a pipe or a file with a second name at either path is
// refused with error 75 rather than written through.
class StatusFiles {
public:
    // The status file named by the value of switch N: the text before the first "@", then
    // "TRVL", the text between the first and a second "@", and ".txt". Nothing is put between
    // the first piece and "TRVL", so a folder must end in its own separator. A value without
    // "@" names no status file: the invalid-argument error.
    static StatusFiles FromSwitch(const std::string& value);

    // The status file at `statusPath`; the log is the same path with its last four characters
    // (".txt") replaced by ".log".
    explicit StatusFiles(std::string statusPath);

    const std::string& StatusPath() const { return statusPath_; }
    // Error 5 when the status path is too short to lose four characters.
    std::string LogPath() const;

    // The run is to be read as failed: "FAILURE" in the status file, then the log emptied, so
    // that no earlier run's message stands beside this run's outcome.
    void MarkFailure() const;
    // The run's one message, replacing whatever the log held.
    void Log(std::string_view message) const;
    // "SUCCESS" in the status file. If that write fails, the run is marked failed as far as
    // the files allow (an emptied status file would read as neither outcome) and the error
    // goes on.
    void MarkSuccess() const;

private:
    std::string statusPath_;
};

}  // namespace levelizer
