#pragma once

#include <string>

#include "conversion/ProblemRecords.h"

namespace levelizer {

// All problem records as CSV (RFC 4180: a header line, then one line per problem, every line
// ending in CR LF; a field holding a comma, a double quote, a CR or a LF is put in double
// quotes with its quotes doubled). Texts are given byte for byte as the source holds them.
// The columns: Kind ("missing parent", "loop" or "long chain"), Context, Key, ParentKey,
// RecordsAffected, Path. Missing parents come first, then the cut walks, each in the order of
// ProblemRecords.
std::string ProblemsCsvText(const ProblemRecords& problems);

}  // namespace levelizer
