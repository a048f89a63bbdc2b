#include "conversion/BalanceRecord.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/LinkParents.h"
#include "platform/InternalFault.h"

namespace levelizer {

namespace {

constexpr std::string_view kBlank = " ";
constexpr std::string_view kQuestion = "?";

class LevelWriter {
public:
    LevelWriter(std::span<std::string_view> cells, bool hasDescription)
        : cells_(cells), bDescription_(hasDescription) {}

    void Put(int level, std::string_view key, std::string_view description,
             std::string_view marker) {
        cells_[LevelCells::Key(level)] = key;
        if (bDescription_) cells_[LevelCells::Description(level)] = description;
        cells_[LevelCells::Marker(level)] = marker;
    }

private:
    std::span<std::string_view> cells_;
    bool bDescription_;
};

// The parent of `current` on the walk of a record with `context`, found by its lookup key:
// the way for runs in which the links do not hold for every walker (ParentLinks.h).
std::int32_t ParentByLookup(const RunState& state, BalanceScratch& scratch,
                            std::string_view context, std::int32_t current) {
    const std::string_view key = state.records.BySerial(current).Parent();
    return state.childIndex.SerialOf(LookupKey(state.hasContext, context, key, scratch.lookupKey),
                                     scratch.foldedKey);
}

// Puts an ancestor found by the walk on a level. A parent key that is no record has an empty
// description.
void PutAncestor(LevelWriter& writer, const ChildParents& records, int level,
                 const PathEntry& entry) {
    const ChildParent& ancestor = records.BySerial(entry.serial);
    if (entry.keyOnly)
        writer.Put(level, ancestor.Parent(), std::string_view(), kBlank);
    else
        writer.Put(level, ancestor.Child(), ancestor.Description(), kBlank);
}

}  // namespace

bool BalanceRecordInto(const RunState& state, BalanceScratch& scratch, const ChildParent& record,
                       std::span<std::string_view> cells) {
    RequireLinks(state);
    if (cells.size() < state.cells.Count())
        throw InternalFault("the balancing was given " + std::to_string(cells.size()) +
                            " level cells for " + std::to_string(state.cells.Count()));
    const ParentLinks& links = state.links;
    const ChildParents& records = state.records;
    const std::int32_t self = records.SerialOf(record);
    const auto at = static_cast<std::size_t>(self);
    const std::vector<std::int32_t>& parentOf = links.parent;

    const int levels = state.levelCount;
    const std::string_view child = record.Child();
    const std::string_view description = record.Description();
    LevelWriter writer(cells, state.hasDescription);

    const bool inner = links.inner[at] != 0;
    const bool written = !inner || state.includeParents;

    if (parentOf[at] == ParentLinks::kTop) {
        // A top record stands on every level.
        for (int n = 1; n <= levels; ++n)
            writer.Put(n, child, description, n <= 2 ? kBlank : kQuestion);
        return written;
    }

    std::string_view pad = kBlank;
    int ancestors = 0;
    if (!links.walkByLookup) {
        // The walk's outcome, made once for every record when the links were made.
        const std::uint16_t reach = links.reach[at];
        ancestors = reach & ParentLinks::kReachCount;
        if ((reach & ParentLinks::kCut) == 0) pad = kQuestion;
        const int shown = std::min(ancestors, levels);
        if (links.keptLevels > 0) {
            // The topmost ancestors side by side, top first.
            const std::uint32_t* kept =
                links.ancestors.data() + at * static_cast<std::size_t>(links.keptLevels);
            for (int n = 1; n <= shown; ++n) {
                const ParentLinks::Shown ancestor = links.ShownAt(kept[n - 1]);
                writer.Put(n, ancestor.key, ancestor.description, kBlank);
            }
        } else if (shown > 0) {
            // From the lowest shown ancestor up the links to level 1.
            std::uint32_t entry = links.lowestShown[at];
            for (int n = shown;; --n) {
                PutAncestor(writer, records, n,
                            {ParentLinks::EntrySerial(entry), ParentLinks::EntryKeyOnly(entry)});
                if (n == 1) break;
                entry = links.EntryAbove(entry);
            }
        }
    } else {
        // Walk up: entry d of path is the ancestor d steps above the record, looked up under
        // this record's context.
        std::int32_t current = self;
        int d = 1;
        for (bool stopped = false; d <= kWalkStepLimit && !stopped; ++d) {
            PathEntry& entry = scratch.path[static_cast<std::size_t>(d)];
            const std::int32_t up = ParentByLookup(state, scratch, record.Context(), current);
            if (up >= 0) {
                entry = {up, false};
                if (parentOf[static_cast<std::size_t>(up)] == ParentLinks::kTop) {
                    stopped = true;
                    pad = kQuestion;
                } else {
                    current = up;
                }
            } else {
                // A parent that is the child of no record (in this context) is the top of the
                // chain.
                entry = {current, true};
                stopped = true;
                pad = kQuestion;
            }
        }
        ancestors = d - 1;

        // Topmost ancestor first; with more ancestors than levels the lowest ones and the
        // record itself stand on no level.
        const int shown = std::min(ancestors, levels);
        for (int n = 1; n <= shown; ++n) {
            const PathEntry& entry = scratch.path[static_cast<std::size_t>(ancestors - n + 1)];
            PutAncestor(writer, records, n, entry);
        }
    }

    if (ancestors < levels) writer.Put(ancestors + 1, child, description, kBlank);
    if (ancestors + 2 <= levels)
        writer.Put(ancestors + 2, child, description, inner ? kBlank : kQuestion);
    for (int n = ancestors + 3; n <= levels; ++n) writer.Put(n, child, description, pad);
    return written;
}

}  // namespace levelizer
