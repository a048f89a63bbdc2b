#pragma once

#include <cstdint>
#include <string>

namespace levelizer {

// One whole conversion run: the status file goes to "FAILURE", the log beside it is emptied,
// the input table is read into memory, balanced to Depth - 1 levels and written row by row to
// the output table; only at the very end does the log say "Levelizer run was successful" and
// the status file "SUCCESS". Returns true exactly then.
//
// Failures the host is told of through the log (no connection, an empty input table, a row
// that could not be inserted) end the run with false; a command that could not be prepared
// ends it with false and an empty log. Every other error ends the run by propagating, with the
// status file at "FAILURE" once it has been written; a Depth whose cell count does not fit in
// 16 bits, and a Depth that leaves no level, are such errors (6 and 5). However the run ends,
// it lets go of everything it holds: the connection, the log file and the busy pointer.
//
// Texts are taken as given; the password goes to the database and nowhere else.
bool RunConversion(const std::string& StatusFile, const std::string& InputTable,
                   const std::string& OutputTable, bool IncludeParents, std::int16_t Depth,
                   const std::string& ChildColumn, const std::string& ParentColumn,
                   const std::string& DescColumn, const std::string& ContextColumn,
                   const std::string& ServerName, const std::string& Database, bool Trusted,
                   const std::string& UserName, const std::string& Password);

}  // namespace levelizer
