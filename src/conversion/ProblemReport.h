#pragma once

#include <optional>
#include <string>
#include <vector>

#include "conversion/ProblemRecords.h"
#include "conversion/RunState.h"

namespace levelizer {

// The environment variable that names a file for all problem records as CSV. The host's
// command lines cannot set it: every token of a command line is a switch or a value there.
inline constexpr const char* kProblemsCsvVariable = "LEVELIZER_PROBLEMS_CSV";

// What a person asked for beyond the host's switches.
struct ProblemReportRequest {
    std::string csvPath;  // empty: no file
};

// The problem records of one run for a person: listed after the summary at a terminal, and
// all of them written as CSV to the file a person named. It is extra to the run: nothing of it
// touches what the host reads or changes the run's outcome, and it costs nothing when neither
// is wanted. No member throws; what goes wrong is said at the terminal, or else on stderr.
class ProblemReport {
public:
    // At a terminal when stderr is one, as for the run's progress line.
    explicit ProblemReport(ProblemReportRequest request);
    ProblemReport(ProblemReportRequest request, bool atTerminal);
    // A file that was asked for and not written is said to be missing.
    ~ProblemReport();
    ProblemReport(const ProblemReport&) = delete;
    ProblemReport& operator=(const ProblemReport&) = delete;

    // Finds the problem records of the run, when they are wanted, while the run still holds
    // its records: from `walks` where the run has measured them for its summary already,
    // otherwise from walks measured here (null).
    void Collect(const RunState& state, const WalkOutcomes* walks) noexcept;
    // Writes the CSV file, when asked for, once the run is complete. A path that names one of
    // `hostFiles` (the status file, the log, the database file) is refused: those belong to
    // the host.
    void WriteCsv(const std::vector<std::string>& hostFiles) noexcept;
    // The lines that follow the summary at a terminal, each ending in a line feed; empty away
    // from a terminal.
    std::string Listing() const;

private:
    void Say(const std::string& line) noexcept;

    const ProblemReportRequest request_;
    const bool atTerminal_;
    bool withContext_ = false;
    std::optional<ProblemRecords> problems_;
    bool csvDone_ = false;
    // What became of the CSV file, or why nothing could be listed: the listing's last line.
    std::string outcome_;
};

}  // namespace levelizer
