#pragma once

#include "conversion/ProblemReport.h"

namespace levelizer {

// The CSV file of problem records is asked for through the environment (kProblemsCsvVariable),
// not the command line: every token the host sends is read as a switch or a value, so a new
// switch would change what some command line of the host's already does, while the host's
// environment does not hold this name. An empty value asks for nothing.
ProblemReportRequest ProblemReportRequestFromEnvironment();

}  // namespace levelizer
