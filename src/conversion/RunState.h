#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/LookupKeys.h"
#include "conversion/ParentLinks.h"
#include "output/LevelCells.h"
#include "output/SourceFields.h"
#include "records/ChildParent.h"
#include "records/ChildParents.h"
#include "records/TextArena.h"

namespace levelizer {

struct RunState;

// The child map of a run: child lookup key -> record, by exact comparison. A view of the
// record collection, whose keys are the child lookup keys: a key found there without regard
// to letter case is the record's key exactly when the record's own lookup key equals it.
class ChildIndex {
public:
    explicit ChildIndex(const RunState& state) : state_(state) {}

    // The serial of the record under the lookup key, or ParentLinks::kNoRecord. A key that
    // needs folding for its hash is folded in `buffer`, so that the index writes nothing of its
    // own and can be read from any thread while the hierarchy stays as it is.
    std::int32_t SerialOf(std::string_view key, std::string& buffer) const;
    std::int32_t SerialOf(std::string_view key) const {
        std::string buffer;
        return SerialOf(key, buffer);
    }
    bool contains(std::string_view key) const { return SerialOf(key) != ParentLinks::kNoRecord; }
    // The record under the lookup key; Error 5 when there is none.
    std::shared_ptr<ChildParent> at(std::string_view key) const;
    std::size_t size() const;

private:
    const RunState& state_;
};

// Everything one conversion run keeps between reading the source and writing the last row:
// the run's modes, the field information the insert command is typed after and the hierarchy in
// memory. The run creates it, the source reading fills it, the balancing and the row insertion
// only read it, each with scratch of its own (BalanceScratch); nothing of it outlives the run.
struct RunState {
    // The level count is checked first (LevelCells: Error 6 or 5).
    RunState(int levels, bool withParents);
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    // Settings of the run.
    const LevelCells
        cells;  // the level count, and which level cell of a balanced record holds what
    const std::int16_t levelCount;
    const bool includeParents;

    // Run flags, set when the source is read.
    bool twoPartKey = false;
    bool hasDescription = false;
    bool hasContext = false;
    // Some context holds a carriage return and a line feed: the parent links are then checked
    // for whether they hold for every walker (see ParentLinks.h).
    bool contextHasLineBreak = false;
    // Balance every record by the walk that looks each ancestor up by its lookup key under the
    // record's context, as runs do whose links do not hold for every walker: the way the
    // results made once for all records are checked against.
    bool lookUpEveryStep = false;

    // Whether the records keep their key index once the parents are linked. Only walks that
    // look each ancestor up by key (lookUpEveryStep, or contexts with line breaks that call for
    // it) and rows entered after the links (tests) need it then; the run lets it go, since at
    // the link pass's peak it stands beside the child lists and the kept ancestors.
    bool keepKeys = true;

    // How many threads make the parent links (LinkParents); 0 lets the number of records
    // decide, which gives one thread to a small run.
    std::size_t linkThreads = 0;

    // Field information, taken from the first source row.
    SourceFields fields;

    // The hierarchy: the records in source order under their child lookup keys (letter case
    // ignored), which serve as the exact child map as well; the parent lookup keys of the rows
    // that gave no record, as read; and, made by LinkParents from these, each record's parent
    // and whether it is inner, and the parent keys that are the child lookup key of no record.
    ChildParents records;
    std::vector<std::string_view> rowsWithoutRecordParents;
    TextArena rowTexts;  // the texts of rowsWithoutRecordParents
    LookupKeys otherParentKeys;
    ParentLinks links;
    ChildIndex childIndex{*this};

    // A buffer for the source reading to build a lookup key with a context, reused for every row.
    std::string lookupKey;
};

// The lookup key of a key: the key itself, or with a context the context, a carriage return,
// a line feed and the key. With a context the key is built in `buffer`, whose buffer is reused.
std::string_view LookupKey(bool hasContext, std::string_view context, std::string_view key,
                           std::string& buffer);
// Whether `lookupKey` is the lookup key of `key` under `context`, told without building it.
bool IsLookupKey(std::string_view lookupKey, bool hasContext, std::string_view context,
                 std::string_view key);

// With two-part keys the first part is the text before the first comma; a single-part key is
// all first part. A key whose first part is empty names no parent.
inline bool NamesNoParent(bool twoPartKey, std::string_view key) {
    return key.empty() || (twoPartKey && key.front() == ',');
}

}  // namespace levelizer
