#pragma once

#include "conversion/ProblemReport.h"
#include "conversion/RunSettings.h"

namespace levelizer {

// One whole conversion run: the status file goes to "FAILURE", the log beside it is emptied,
// the input table is read into memory, balanced to LevelCount levels and written row by row to
// the output table; only at the very end does the log say "Levelizer run was successful" and
// the status file "SUCCESS". Returns true exactly then.
//
// Failures the host is told of through the log (no connection, an empty input table, a row
// that could not be inserted) end the run with false; a command that could not be prepared
// ends it with false and an empty log. Every other error ends the run by propagating, with the
// status file at "FAILURE" once it has been written; a level count whose cells do not fit in
// 16 bits, and one that leaves no level, are such errors (6 and 5; see LevelCells). However the run
// ends, it lets go of everything it holds: the connection, the log file and the busy pointer.
//
// Texts are taken as given; the password goes to the database and nowhere else.
bool RunConversion(const RunSettings& settings);

// The same run, with what a person asked for beyond the host's settings (`problems`): at a
// terminal the first problem records follow the summary, and a named CSV file gets all of
// them after a complete run. Neither changes the outcome or the host's files.
bool RunConversionWithReport(const RunSettings& settings, const ProblemReportRequest& problems);

}  // namespace levelizer
