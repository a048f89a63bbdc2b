#include "conversion/RunState.h"

#include "platform/Error.h"

namespace levelizer {

RunState::RunState(int levelCount, bool IncludeParents)
    : cells(levelCount), iLevelCount(cells.LevelCount()), IncludeParents(IncludeParents) {}

std::int32_t ChildIndex::SerialOf(std::string_view key, std::string& room) const {
    const ChildParents& records = state_.colChildParents;
    const std::int32_t serial =
        records.FindIf(records.HashOfKey(key, room), [&](std::int32_t candidate) {
            const ChildParent& record = records.BySerial(candidate);
            return IsLookupKey(key, state_.bContext, record.Context(), record.Child());
        });
    return serial < 0 ? ParentLinks::kNoRecord : serial;
}

std::shared_ptr<ChildParent> ChildIndex::at(std::string_view key) const {
    const std::int32_t serial = SerialOf(key);
    if (serial == ParentLinks::kNoRecord)
        throw Error(Error::kInvalidArgument,
                    "the lookup key '" + std::string(key) + "' is the child key of no record");
    return state_.colChildParents.ItemBySerial(serial);
}

std::size_t ChildIndex::size() const {
    return static_cast<std::size_t>(state_.colChildParents.Count());
}

std::string_view LookupKey(bool bContext, std::string_view context, std::string_view key,
                           std::string& buffer) {
    if (!bContext) return key;
    buffer.assign(context);
    buffer += "\r\n";
    buffer += key;
    return buffer;
}

bool IsLookupKey(std::string_view lookupKey, bool bContext, std::string_view context,
                 std::string_view key) {
    if (!bContext) return lookupKey == key;
    constexpr std::string_view kBreak = "\r\n";
    return lookupKey.size() == context.size() + kBreak.size() + key.size() &&
           lookupKey.starts_with(context) &&
           lookupKey.substr(context.size(), kBreak.size()) == kBreak && lookupKey.ends_with(key);
}

}  // namespace levelizer
