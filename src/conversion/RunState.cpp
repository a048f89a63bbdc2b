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

std::shared_ptr<ChildParent> ChildIndex::at(std::string_view key) const {
    const std::int32_t serial = SerialOf(key);
    if (serial == LookupKeys::kNoRecord)
        throw Error(Error::kInvalidArgument,
                    "the lookup key '" + std::string(key) + "' is the child key of no record");
    return records_.ItemBySerial(serial);
}

std::vector<std::string_view> ParentSet::Keys() const {
    std::vector<std::string_view> keys;
    keys.reserve(size());
    for (std::uint32_t id = 0; id < keys_.Size(); ++id)
        if (keys_.IsParent(id)) keys.push_back(keys_.Text(id));
    return keys;
}

void LinkParents(RunState& state) {
    if (state.links.linked) return;
    // Kept ancestors hold only where a record's parent is the same for every walker.
    state.links.Link(state.keys, state.iLevelCount, !state.bContextWithLineBreak,
                     RunState::kPathEntries - 1);
}

std::string_view LookupKey(bool bContext, std::string_view context, std::string_view key,
                           std::string& buffer) {
    if (!bContext) return key;
    buffer.assign(context);
    buffer += "\r\n";
    buffer += key;
    return buffer;
}

}  // namespace levelizer
