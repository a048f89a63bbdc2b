/*
 * Turns the problem records of a run into the lines shown at a terminal. ProblemListingText builds
 * up to three sections, one per kind of problem, and AddFirst fills each with the lines a
 * formatter makes, then counts what was left out. The formatters pass keys, contexts and paths
 * from the source through ShownOnTerminal before joining them to the fixed wording.
 */
#include "conversion/ProblemListing.h"

#include <algorithm>

#include "platform/TerminalText.h"

namespace levelizer {

namespace {

std::string Records(std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " record" : " records");
}

// An empty key gets a placeholder, as the line would otherwise name nothing.
std::string Named(std::string_view key, std::string_view context, bool withContext) {
    std::string text = key.empty() ? std::string("(empty key)") : ShownOnTerminal(key);
    if (withContext) text += " in context " + ShownOnTerminal(context);
    return text;
}

std::string MissingParentLine(const ProblemRecord& problem, bool withContext) {
    return "  " + Named(problem.key, problem.context, withContext) + ": " +
           Records(problem.recordsAffected) + " under it\n";
}

// A loop's path ends on the key it starts with, such as "A > B > A", so the wording needs no step
// count; a chain's path may be shortened, so its steps are given as a number.
std::string CutWalkLine(const ProblemRecord& problem, bool withContext) {
    std::string line = "  " + Named(problem.key, problem.context, withContext) + " (parent " +
                       ShownOnTerminal(problem.parentKey) + "): ";
    if (problem.kind == ProblemRecord::Kind::kLoop)
        line += "the loop ";
    else
        line += "a chain of " + std::to_string(problem.chainSteps) + " steps ";
    return line + ShownOnTerminal(problem.path) + ", " + Records(problem.recordsAffected) +
           " affected\n";
}

std::string BelowLevelsLine(const ProblemRecord& problem, bool withContext) {
    std::string line = "  " + Named(problem.key, problem.context, withContext) + " (parent " +
                       ShownOnTerminal(problem.parentKey) + "): would stand on level " +
                       std::to_string(problem.level);
    // With 3 levels and 5 ancestors the record would stand on level 6 and the path names the 2
    // ancestors that did not fit. With exactly 3 ancestors the path is empty and this part is
    // dropped.
    if (!problem.path.empty()) line += ", below " + ShownOnTerminal(problem.path);
    return line + "\n";
}

// The first `shown` of `all`, of `total` in all.
template <typename Line>
void AddFirst(std::string& text, const std::vector<ProblemRecord>& all, std::size_t shown,
              Line line, std::int64_t total) {
    for (std::size_t i = 0; i < all.size() && i < shown; ++i) text += line(all[i]);
    // `all` may hold fewer records than were found, so the rest is counted from `total`: with 12
    // found, 5 kept and 5 shown, 7 more are reported. The smaller of `shown` and the size is what
    // the loop above printed.
    const auto left = total - static_cast<std::int64_t>(std::min(shown, all.size()));
    if (left > 0) text += "  ... and " + std::to_string(left) + " more\n";
}

template <typename Line>
void AddFirst(std::string& text, const std::vector<ProblemRecord>& all, std::size_t shown,
              Line line) {
    // For lists that are kept whole, where the size is the total.
    AddFirst(text, all, shown, line, static_cast<std::int64_t>(all.size()));
}

}  // namespace

std::string ProblemListingText(const ProblemRecords& problems, bool withContext, std::size_t shown,
                               std::string_view wholeList) {
    if (problems.empty()) return wholeList.empty() ? std::string() : std::string(wholeList) + "\n";
    std::string text;
    if (!problems.missingParents.empty()) {
        text += "Parents that are the child of no record, with the records under each:\n";
        AddFirst(text, problems.missingParents, shown,
                 [&](const ProblemRecord& p) { return MissingParentLine(p, withContext); });
    }
    if (!problems.cutWalks.empty()) {
        text += "Walks cut at the step limit, with the loop or chain each ran through:\n";
        AddFirst(text, problems.cutWalks, shown,
                 [&](const ProblemRecord& p) { return CutWalkLine(p, withContext); });
    }
    // Tests the total, not the vector: if no records were kept, the heading and the count of the
    // rest still appear.
    if (problems.belowLevelsTotal > 0) {
        text += "Records below the " + std::to_string(problems.levelCount) +
                (problems.levelCount == 1 ? " level" : " levels") +
                ", on no level of their own, the deepest first:\n";
        AddFirst(
            text, problems.belowLevels, shown,
            [&](const ProblemRecord& p) { return BelowLevelsLine(p, withContext); },
            problems.belowLevelsTotal);
    }
    // Added as it comes, so the caller must have made it fit for a terminal, as
    // ProblemReport::Listing does.
    if (!wholeList.empty()) text += std::string(wholeList) + "\n";
    return text;
}

}  // namespace levelizer
