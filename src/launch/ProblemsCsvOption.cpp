/*
 * Fills a problem report request from the environment; an unset variable leaves the path at its
 * default.
 */
#include "launch/ProblemsCsvOption.h"

#include <cstdlib>

namespace levelizer {

ProblemReportRequest ProblemReportRequestFromEnvironment() {
    ProblemReportRequest request;
    if (const char* path = std::getenv(kProblemsCsvVariable)) request.csvPath = path;
    return request;
}

}  // namespace levelizer
