/*
 * Derives the log file's path from the status file's by swapping its last four characters,
 * whatever they are, for ".log".
 */
#include "conversion/RunLog.h"

#include "platform/Error.h"

namespace levelizer {

std::string LogPathFor(const std::string& statusFile) {
    if (statusFile.size() < 4)
        throw Error(Error::kInvalidArgument, "the status file path '" + statusFile +
                                                 "' is too short to name a log file beside it");
    return statusFile.substr(0, statusFile.size() - 4) + ".log";
}

}  // namespace levelizer
