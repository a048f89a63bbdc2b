#include "conversion/ProblemListing.h"

#include "platform/TerminalText.h"

namespace levelizer {

namespace {

std::string Records(std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " record" : " records");
}

std::string Named(std::string_view key, std::string_view context, bool withContext) {
    std::string text = key.empty() ? std::string("(empty key)") : ShownOnTerminal(key);
    if (withContext) text += " in context " + ShownOnTerminal(context);
    return text;
}

std::string MissingParentLine(const ProblemRecord& problem, bool withContext) {
    return "  " + Named(problem.key, problem.context, withContext) + ": " +
           Records(problem.recordsAffected) + " under it\n";
}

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

template <typename Line>
void AddFirst(std::string& text, const std::vector<ProblemRecord>& all, std::size_t shown,
              Line line) {
    for (std::size_t i = 0; i < all.size() && i < shown; ++i) text += line(all[i]);
    if (all.size() > shown) text += "  ... and " + std::to_string(all.size() - shown) + " more\n";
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
    if (!wholeList.empty()) text += std::string(wholeList) + "\n";
    return text;
}

}  // namespace levelizer
