#pragma once

#include <string>

#include "conversion/ProblemRecords.h"

namespace levelizer {

// All problem records as CSV (RFC 4180: a header line, then one line per problem, every line
// ending in CR LF; a field holding a comma, a double quote, a CR or a LF is put in double
// quotes with its quotes doubled). Texts are given byte for byte as the source holds them.
// The columns: Kind ("missing parent", "loop", "long chain" or "below the levels"), Context,
// Key, ParentKey, RecordsAffected, Path. Missing parents come first, then the cut walks, then
// the records below the levels (those kept), each in the order of ProblemRecords; a record
// below the levels affects itself, and its path holds the ancestors that did not fit either.
std::string ProblemsCsvText(const ProblemRecords& problems);

}  // namespace levelizer
