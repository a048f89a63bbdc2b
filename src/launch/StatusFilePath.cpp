/*
 * Builds the status file's path from the value of switch N by cutting it at its first two "@"
 * signs.
 */
#include "launch/StatusFilePath.h"

#include "platform/Error.h"
#include "platform/TextConversions.h"

namespace levelizer {

std::string StatusFilePathFromSwitch(const std::string& value) {
    std::size_t first = value.find('@');
    if (first == std::string::npos)
        throw Error(Error::kInvalidArgument,
                    "the value " + QuotedForMessage(value) +
                        " of switch N names no status file: it needs a folder, \"@\" and a "
                        "number, such as /runs/@42");
    // Whatever follows a second "@" is dropped: "/runs/@42@x" gives "/runs/TRVL42.txt". Without
    // one, the rest of the value is taken.
    std::size_t second = value.find('@', first + 1);
    std::string number = value.substr(
        first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    return value.substr(0, first) + "TRVL" + number + ".txt";
}

}  // namespace levelizer
