#include "conversion/RunState.h"

#include "platform/Error.h"
#include "platform/Int16.h"

namespace levelizer {

namespace {

std::size_t LevelBufferCells(std::int16_t iLevelCount) {
    if (iLevelCount < 0)
        throw Error(Error::kOutOfRange, "the level count " + std::to_string(iLevelCount) +
                                            " is below 0: there are no level cells for it");
    return static_cast<std::size_t>(
               Mul16(3, iLevelCount, "the number of level cells for the level count")) +
           1;
}

}  // namespace

RunState::RunState(std::int16_t iLevelCount, bool IncludeParents)
    : iLevelCount(iLevelCount),
      IncludeParents(IncludeParents),
      LevelBuffer(LevelBufferCells(iLevelCount)),
      arrPath(kPathEntries) {}

std::string_view LookupKey(bool bContext, std::string_view context, std::string_view key,
                           std::string& buffer) {
    if (!bContext) return key;
    buffer.assign(context);
    buffer += "\r\n";
    buffer += key;
    return buffer;
}

}  // namespace levelizer
