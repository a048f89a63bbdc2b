#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "conversion/ProblemRecords.h"

namespace levelizer {

// How many of each kind a terminal shows after the summary.
inline constexpr std::size_t kProblemsShownOnTerminal = 5;

// The lines a person at a terminal reads after the summary: the first `shown` missing parents
// with the records under each, the first `shown` cut walks with the loop or chain each ran
// through, how many more there are, and last `wholeList`, which says where all of them are or
// how to get them. Texts from the source are made safe for a terminal; contexts are named only
// `withContext`. Without problems only `wholeList`, if any. Each line ends in a line feed.
std::string ProblemListingText(const ProblemRecords& problems, bool withContext, std::size_t shown,
                               std::string_view wholeList);

}  // namespace levelizer
