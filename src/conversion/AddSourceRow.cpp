#include "conversion/AddSourceRow.h"

#include <string>

#include "platform/Error.h"

namespace levelizer {

namespace {

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

}  // namespace

void AddSourceRow(RunState& state, std::string_view childKey, std::string_view parentKey,
                  std::string_view description, std::string_view context) {
    if (childKey != parentKey) {
        const std::string_view childLookup =
            LookupKey(state.bContext, context, childKey, state.lookupKey);
        // The collection would keep a record with an empty key without its key, and the run
        // could never find it again as anybody's parent.
        if (childLookup.empty())
            throw Error(Error::kInvalidArgument,
                        "a source row has an empty child key and the parent key " +
                            Quoted(parentKey) + "; a record needs a child key");
        std::shared_ptr<ChildParent> record;
        try {
            record =
                state.colChildParents.Add(childKey, parentKey, description, context, childLookup);
        } catch (const Error& error) {
            if (error.Number() != Error::kDuplicateKey) throw;
            std::string text = "the child key " + Quoted(childKey);
            if (state.bContext) text += " under the context " + Quoted(context);
            text += " occurs in more than one source row (letter case ignored)";
            throw Error(Error::kDuplicateKey, text);
        }
        // Keys that the collection took as different are different as exact texts as well.
        state.dictChildren.emplace(childLookup, std::move(record));
    }

    const std::string_view parentLookup =
        LookupKey(state.bContext, context, parentKey, state.lookupKey);
    if (!state.dictParents.contains(parentLookup)) state.dictParents.emplace(parentLookup);
}

}  // namespace levelizer
