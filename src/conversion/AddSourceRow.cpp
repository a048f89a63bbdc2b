#include "conversion/AddSourceRow.h"

#include <string>

#include "platform/Error.h"

namespace levelizer {

namespace {

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// Room for the key numbers of the record with this serial.
void MakeRoomForRecord(ParentLinks& links, std::size_t serial) {
    if (links.childKey.size() > serial) return;
    links.childKey.resize(serial + 1, ParentLinks::kNoKey);
    links.parentKey.resize(serial + 1, ParentLinks::kNoKey);
}

}  // namespace

void AddSourceRow(RunState& state, std::string_view childKey, std::string_view parentKey,
                  std::string_view description, std::string_view context) {
    const ChildParent* record = nullptr;
    std::size_t serial = 0;
    if (childKey != parentKey) {
        const std::string_view childLookup =
            LookupKey(state.bContext, context, childKey, state.lookupKey);
        // The collection would keep a record with an empty key without its key, and the run
        // could never find it again as anybody's parent.
        if (childLookup.empty())
            throw Error(Error::kInvalidArgument,
                        "a source row has an empty child key and the parent key " +
                            Quoted(parentKey) + "; a record needs a child key");
        std::shared_ptr<ChildParent> added;
        try {
            added =
                state.colChildParents.Add(childKey, parentKey, description, context, childLookup);
        } catch (const Error& error) {
            if (error.Number() != Error::kDuplicateKey) throw;
            std::string text = "the child key " + Quoted(childKey);
            if (state.bContext) text += " under the context " + Quoted(context);
            text += " occurs in more than one source row (letter case ignored)";
            throw Error(Error::kDuplicateKey, text);
        }
        record = added.get();
        serial = static_cast<std::size_t>(state.colChildParents.SerialOf(*record));
        MakeRoomForRecord(state.links, serial);
        // Keys that the collection took as different are different as exact texts as well, so
        // the key is new as a child key. Without a context it is the record's own text.
        const std::uint32_t id = state.bContext ? state.keys.Enter(childLookup, false)
                                                : state.keys.Enter(record->Child(), true);
        state.keys.SetRecord(id, static_cast<std::int32_t>(serial));
        state.links.childKey[serial] = id;
    }

    std::uint32_t parentId;
    if (!state.bContext && record != nullptr) {
        parentId = state.keys.Enter(record->Parent(), true);
    } else {
        parentId =
            state.keys.Enter(LookupKey(state.bContext, context, parentKey, state.lookupKey), false);
    }
    state.keys.MarkParent(parentId);
    if (record != nullptr && !NamesNoParent(state.bTwoPartKey, parentKey))
        state.links.parentKey[serial] = parentId;

    if (state.bContext && context.find("\r\n") != std::string_view::npos)
        state.bContextWithLineBreak = true;
    state.links.linked = false;
}

}  // namespace levelizer
