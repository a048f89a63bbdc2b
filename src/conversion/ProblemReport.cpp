/*
 * Gathers the problem records of a run, writes them to a CSV file when one was asked for, and
 * builds the text listed at a terminal. Collect fills problems_, WriteCsv turns it into the file,
 * and Listing reads it last. Both earlier steps leave their result or failure as a sentence in
 * outcome_, which Listing puts at its end. An unset problems_ means that nothing was collected or
 * that collecting failed, which is not the same as a set but empty one.
 */
#include "conversion/ProblemReport.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "conversion/ProblemListing.h"
#include "conversion/ProblemsCsv.h"
#include "platform/ReplaceFile.h"
#include "platform/Terminal.h"
#include "platform/TerminalText.h"

namespace levelizer {

namespace {

// Call this only inside a catch handler: the bare throw raises the exception being handled again
// to sort it by type, and with none in flight it would end the process.
std::string ReasonOfCurrentError() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

// Compares the files themselves, so two spellings of one path or a link still match. A path that
// cannot be resolved, such as a CSV file not created yet, gives false instead of throwing.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ignored;
    return !b.empty() && std::filesystem::equivalent(a, b, ignored);
}

std::string Count(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " problem" : " problems");
}

}  // namespace

ProblemReport::ProblemReport(ProblemReportRequest request)
    : ProblemReport(std::move(request), IsTerminal(stderr)) {}

ProblemReport::ProblemReport(ProblemReportRequest request, bool atTerminal)
    : request_(std::move(request)), atTerminal_(atTerminal) {}

ProblemReport::~ProblemReport() {
    // A write that was tried and failed has set csvDone_ too and has been reported there, so it is
    // not reported twice.
    if (!request_.csvPath.empty() && !csvDone_)
        Say("Levelizer: warning: no list of problems was written to " + request_.csvPath +
            ": the run did not complete");
}

void ProblemReport::Say(const std::string& line) noexcept {
    const std::string shown = atTerminal_ ? ShownOnTerminal(line) : line;
    std::fprintf(stderr, "%s\n", shown.c_str());
    std::fflush(stderr);
}

void ProblemReport::Collect(const RunState& state, const WalkOutcomes* walks) noexcept {
    if (!atTerminal_ && request_.csvPath.empty()) return;
    try {
        withContext_ = state.hasContext;
        // Declared outside the if because walks may point into it until FindProblemRecords
        // returns.
        std::optional<WalkOutcomes> measured;
        if (!walks) walks = &measured.emplace(MeasureWalks(state));
        // A terminal shows the first few records below the levels; a file gets all of them.
        problems_ = FindProblemRecords(
            state, *walks,
            request_.csvPath.empty() ? kProblemsShownOnTerminal : static_cast<std::size_t>(-1));
    } catch (...) {
        // Unset, so that WriteCsv reports the reason in outcome_ instead of writing a partial
        // file.
        problems_.reset();
        outcome_ = "The problem records could not be listed: " + ReasonOfCurrentError();
    }
}

void ProblemReport::WriteCsv(const std::vector<std::string>& hostFiles) noexcept {
    if (request_.csvPath.empty()) return;
    csvDone_ = true;
    const std::string& path = request_.csvPath;
    std::string failure;
    try {
        if (!problems_) {
            failure = outcome_.empty() ? "the problem records are not known" : outcome_;
        } else {
            // Checked before anything is written, so a refused path leaves the host's file
            // untouched.
            for (const std::string& hostFile : hostFiles)
                if (SameFile(path, hostFile)) failure = "it is the run's own file " + hostFile;
            if (failure.empty()) {
                ReplaceFileContent(path, ProblemsCsvText(*problems_));
                // With a CSV path Collect kept every record below the levels, so this total equals
                // the lines written: 2 missing parents, 1 cut walk and 5 below give "All 8
                // problems".
                const auto all = static_cast<std::size_t>(problems_->Total());
                outcome_ = all == 0   ? "No problems: " + path + " holds the header line only."
                           : all == 1 ? "The one problem is in " + path + "."
                                      : "All " + Count(all) + " are in " + path + ".";
                return;
            }
        }
    } catch (...) {
        failure = ReasonOfCurrentError();
    }
    outcome_ = "The list of problems could not be written to " + path + ": " + failure;
    // At a terminal Listing shows outcome_; elsewhere it returns nothing, so the failure is said
    // here.
    if (!atTerminal_)
        Say("Levelizer: warning: the list of problems could not be written to " + path + ": " +
            failure);
}

std::string ProblemReport::Listing() const {
    if (!atTerminal_) return {};
    try {
        std::string last = outcome_;
        if (last.empty() && problems_ && !problems_->empty())
            // The run adds its rows to the table: run again as it is, the table would hold
            // them twice.
            last = std::string(
                       "All of them as CSV: empty the output table, then run again "
                       "with ") +
                   kProblemsCsvVariable + "=file (see man levelizer).";
        // With no records only the closing sentence is left, and without one the result is empty,
        // with no stray line feed.
        if (!problems_) return ShownOnTerminal(last) + (last.empty() ? "" : "\n");
        return ProblemListingText(*problems_, withContext_, kProblemsShownOnTerminal,
                                  ShownOnTerminal(last));
    } catch (...) {
        return {};
    }
}

}  // namespace levelizer
