#include "conversion/AddSourceRow.h"

#include <string>

#include "platform/Error.h"
#include "platform/TextConversions.h"

namespace levelizer {

SourceRowHashes HashSourceRow(const RunState& state, std::string_view childKey,
                              std::string_view parentKey, std::string_view context,
                              std::string& buffer) {
    SourceRowHashes hashes;
    if (childKey != parentKey) {
        hashes.record = true;
        hashes.childKey =
            state.records.HashOfKey(LookupKey(state.hasContext, context, childKey, buffer));
    }
    return hashes;
}

void PrefetchSourceRow(const RunState& state, const SourceRowHashes& hashes) {
    if (hashes.record) state.records.Prefetch(hashes.childKey);
}

void AddSourceRow(RunState& state, std::string_view childKey, std::string_view parentKey,
                  std::string_view description, std::string_view context) {
    const SourceRowHashes hashes =
        HashSourceRow(state, childKey, parentKey, context, state.lookupKey);
    AddSourceRow(state, childKey, parentKey, description, context, hashes);
}

// The record goes into the collection under its child lookup key; its parent is found when the
// links are made (LinkParents). A row that gives no record keeps its parent lookup key, which
// counts as a parent key all the same.
void AddSourceRow(RunState& state, std::string_view childKey, std::string_view parentKey,
                  std::string_view description, std::string_view context,
                  const SourceRowHashes& hashes) {
    if (childKey != parentKey) {
        const std::string_view childLookup =
            LookupKey(state.hasContext, context, childKey, state.lookupKey);
        // The collection would keep a record with an empty key without its key, and the run
        // could never find it again as anybody's parent.
        if (childLookup.empty())
            throw Error(Error::kInvalidArgument,
                        "a source row has an empty child key and the parent key " +
                            Quoted(parentKey) + "; a record needs a child key");
        try {
            state.records.Add(childKey, parentKey, description, context, childLookup,
                              hashes.childKey);
        } catch (const Error& error) {
            if (error.Number() != Error::kDuplicateKey) throw;
            std::string text = "the child key " + Quoted(childKey);
            if (state.hasContext) text += " under the context " + Quoted(context);
            text += " occurs in more than one source row (letter case ignored)";
            throw Error(Error::kDuplicateKey, text);
        }
    } else {
        state.rowsWithoutRecordParents.push_back(
            state.rowTexts.Store(LookupKey(state.hasContext, context, parentKey, state.lookupKey)));
    }

    if (state.hasContext && context.find("\r\n") != std::string_view::npos)
        state.contextHasLineBreak = true;
}

}  // namespace levelizer
