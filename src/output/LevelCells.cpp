/*
 * Turns the depth setting's text into a level count, and lets a LevelCells be constructed only
 * from a count that passes the range check.
 */
#include "output/LevelCells.h"

#include <limits>
#include <string>

#include "platform/Error.h"
#include "platform/TextConversions.h"

namespace levelizer {

int LevelCountFromText(std::string_view text, const std::string& what) {
    // The result can be -32769, one below the 16-bit range, hence the int.
    return RoundedInt16FromText(text, 1, what) - 1;
}

namespace {

std::int16_t CheckedLevelCount(int levelCount) {
    // Widened first so no int count can wrap; 10921 levels give 32766 and pass, 10922 give 32769
    // and fail.
    const long long cells = (static_cast<long long>(levelCount) + 1) * 3;
    if (cells > std::numeric_limits<std::int16_t>::max() ||
        cells < std::numeric_limits<std::int16_t>::min())
        throw Error(Error::kOverflow, "the depth setting " + std::to_string(levelCount) +
                                          " needs " + std::to_string(cells) +
                                          " level cells, more than a 16-bit count holds");
    // Tested second, so a count of -10924 or lower is reported as overflow instead.
    if (levelCount < 1)
        throw Error(Error::kInvalidArgument, "the depth setting " + std::to_string(levelCount) +
                                                 " leaves no level to fill: give at least 1 level");
    return static_cast<std::int16_t>(levelCount);
}

}  // namespace

LevelCells::LevelCells(int levelCount) : levelCount_(CheckedLevelCount(levelCount)) {}

}  // namespace levelizer
