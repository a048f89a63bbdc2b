/*
 * Builds lookup keys and finds records by them. A search hashes the key, then compares each
 * candidate's context and child text in place, so no candidate's key is built as a string.
 * LookupKey and IsLookupKey must keep to the same format.
 */
#include "conversion/RunState.h"

#include "platform/Error.h"

namespace levelizer {

// `levelCount` reads `cells`, which works because `cells` is declared first in the struct.
RunState::RunState(int levels, bool withParents)
    : cells(levels), levelCount(cells.LevelCount()), includeParents(withParents) {}

std::int32_t ChildIndex::SerialOf(std::string_view key, std::string& buffer) const {
    const ChildParents& records = state_.records;
    const std::int32_t serial =
        records.FindIf(records.HashOfKey(key, buffer), [&](std::int32_t candidate) {
            const ChildParent& record = records.BySerial(candidate);
            return IsLookupKey(key, state_.hasContext, record.Context(), record.Child());
        });
    return serial < 0 ? ParentLinks::kNoRecord : serial;
}

std::shared_ptr<ChildParent> ChildIndex::at(std::string_view key) const {
    const std::int32_t serial = SerialOf(key);
    if (serial == ParentLinks::kNoRecord)
        throw Error(Error::kInvalidArgument,
                    "the lookup key '" + std::string(key) + "' is the child key of no record");
    return state_.records.ItemBySerial(serial);
}

std::size_t ChildIndex::size() const {
    return static_cast<std::size_t>(state_.records.Count());
}

std::string_view LookupKey(bool hasContext, std::string_view context, std::string_view key,
                           std::string& buffer) {
    if (!hasContext) return key;
    // The result views `buffer`, so it holds only until the buffer next changes; `context` and
    // `key` must not point into it.
    buffer.assign(context);
    buffer += "\r\n";
    buffer += key;
    return buffer;
}

bool IsLookupKey(std::string_view lookupKey, bool hasContext, std::string_view context,
                 std::string_view key) {
    if (!hasContext) return lookupKey == key;
    constexpr std::string_view kBreak = "\r\n";
    // The length test comes first: it keeps substr in range and the three parts from overlapping.
    // Context "A" with key "7" needs 1 + 2 + 1 = 4 characters.
    return lookupKey.size() == context.size() + kBreak.size() + key.size() &&
           lookupKey.starts_with(context) &&
           lookupKey.substr(context.size(), kBreak.size()) == kBreak && lookupKey.ends_with(key);
}

}  // namespace levelizer
