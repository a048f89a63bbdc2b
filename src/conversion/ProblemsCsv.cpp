/*
 * Writes the problem records as CSV text in memory, for the caller to store. ProblemsCsvText
 * starts with the header and AddProblem appends one record at a time through AddField, which sets
 * the commas and quotes.
 */
#include "conversion/ProblemsCsv.h"

#include <string_view>

namespace levelizer {

namespace {

void AddField(std::string& line, std::string_view field) {
    // The text so far tells whether a field starts a line, so the first field must not be empty or
    // the comma after it would be lost; KindText gives a text for each kind.
    if (!line.empty() && line.back() != '\n') line += ',';
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        line += field;
        return;
    }
    // For example, 5" pipe, steel becomes "5"" pipe, steel".
    line += '"';
    for (const char c : field) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

std::string_view KindText(ProblemRecord::Kind kind) {
    switch (kind) {
        case ProblemRecord::Kind::kMissingParent:
            return "missing parent";
        case ProblemRecord::Kind::kLoop:
            return "loop";
        case ProblemRecord::Kind::kLongChain:
            return "long chain";
        case ProblemRecord::Kind::kBelowLevels:
            return "below the levels";
    }
    return "";
}

void AddProblem(std::string& csv, const ProblemRecord& problem) {
    AddField(csv, KindText(problem.kind));
    AddField(csv, problem.context);
    AddField(csv, problem.key);
    AddField(csv, problem.parentKey);
    AddField(csv, std::to_string(problem.recordsAffected));
    AddField(csv, problem.path);
    csv += "\r\n";
}

}  // namespace

std::string ProblemsCsvText(const ProblemRecords& problems) {
    // The line end here also keeps the first record from starting with a comma.
    std::string csv = "Kind,Context,Key,ParentKey,RecordsAffected,Path\r\n";
    for (const ProblemRecord& problem : problems.missingParents) AddProblem(csv, problem);
    for (const ProblemRecord& problem : problems.cutWalks) AddProblem(csv, problem);
    for (const ProblemRecord& problem : problems.belowLevels) AddProblem(csv, problem);
    return csv;
}

}  // namespace levelizer
