#include "conversion/BalanceRecord.h"

#include <algorithm>
#include <string_view>

namespace levelizer {

namespace {

constexpr std::string_view kBlank = " ";
constexpr std::string_view kQuestion = "?";

// A walk takes at most this many steps; arrPath has one entry more (entry 0 is unused).
constexpr int kMaxWalkSteps = RunState::kPathEntries - 1;

// With two-part keys the first part is the text before the first comma; a single-part key is
// all first part. A key whose first part is empty names no parent.
bool NamesNoParent(bool bTwoPartKey, std::string_view key) {
    if (!bTwoPartKey) return key.empty();
    return key.empty() || key.front() == ',';
}

class LevelWriter {
public:
    LevelWriter(std::vector<std::string>& cells, bool bDescription)
        : cells_(cells), bDescription_(bDescription) {}

    // Assigning into the cells keeps their room, so a run allocates here only while keys grow.
    void Put(int level, std::string_view key, std::string_view description,
             std::string_view marker) {
        const auto base = static_cast<std::size_t>(3 * level);
        cells_[base - 2].assign(key);
        if (bDescription_) cells_[base - 1].assign(description);
        cells_[base].assign(marker);
    }

private:
    std::vector<std::string>& cells_;
    bool bDescription_;
};

}  // namespace

bool BalanceRecord(RunState& state, const ChildParent& record) {
    const int levels = state.iLevelCount;
    const std::string_view child = record.Child();
    const std::string_view description = record.Description();
    const std::string_view context = record.Context();
    LevelWriter writer(state.LevelBuffer, state.bDescription);

    const bool inner =
        state.dictParents.contains(LookupKey(state.bContext, context, child, state.lookupKey));
    const bool written = !inner || state.IncludeParents;

    if (NamesNoParent(state.bTwoPartKey, record.Parent())) {
        // A top record stands on every level.
        for (int n = 1; n <= levels; ++n)
            writer.Put(n, child, description, n <= 2 ? kBlank : kQuestion);
        return written;
    }

    // Walk up: entry d of arrPath is the ancestor d steps above the record. Ancestors are looked
    // up under this record's context.
    std::string_view pad = kBlank;
    std::string_view key = record.Parent();
    int d = 1;
    for (bool stopped = false; d <= kMaxWalkSteps && !stopped; ++d) {
        PathEntry& entry = state.arrPath[static_cast<std::size_t>(d)];
        const auto found =
            state.dictChildren.find(LookupKey(state.bContext, context, key, state.lookupKey));
        if (found != state.dictChildren.end()) {
            const ChildParent& ancestor = *found->second;
            entry = {ancestor.Child(), ancestor.Description(), kBlank};
            if (NamesNoParent(state.bTwoPartKey, ancestor.Parent())) {
                stopped = true;
                pad = kQuestion;
            } else {
                key = ancestor.Parent();
            }
        } else {
            // A parent that is the child of no record (in this context) is the top of the chain.
            entry = {key, std::string_view(), kBlank};
            stopped = true;
            pad = kQuestion;
        }
    }
    const int ancestors = d - 1;

    // Topmost ancestor first; with more ancestors than levels the lowest ones and the record
    // itself stand on no level.
    const int shown = std::min(ancestors, levels);
    for (int n = 1; n <= shown; ++n) {
        const PathEntry& entry = state.arrPath[static_cast<std::size_t>(ancestors - n + 1)];
        writer.Put(n, entry.Key, entry.Description, entry.Marker);
    }
    if (ancestors < levels) writer.Put(ancestors + 1, child, description, kBlank);
    if (ancestors + 2 <= levels)
        writer.Put(ancestors + 2, child, description, inner ? kBlank : kQuestion);
    for (int n = ancestors + 3; n <= levels; ++n) writer.Put(n, child, description, pad);
    return written;
}

}  // namespace levelizer
