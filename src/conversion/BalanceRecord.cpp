#include "conversion/BalanceRecord.h"

#include <algorithm>
#include <string_view>

#include "conversion/LinkParents.h"

namespace levelizer {

namespace {

constexpr std::string_view kBlank = " ";
constexpr std::string_view kQuestion = "?";

// A walk takes at most this many steps; arrPath has one entry more (entry 0 is unused).
constexpr int kMaxWalkSteps = RunState::kPathEntries - 1;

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

// The parent of `current` on the walk of a record with `context`, found by its lookup key:
// the way for runs in which the links do not hold for every walker (ParentLinks.h).
std::int32_t ParentByLookup(RunState& state, std::string_view context, std::int32_t current) {
    const std::string_view key = state.colChildParents.BySerial(current).Parent();
    return state.dictChildren.SerialOf(LookupKey(state.bContext, context, key, state.lookupKey));
}

// Puts a kept ancestor (ParentLinks::AncestorCode) on a level. A parent key that is no record
// has an empty description.
void PutAncestor(LevelWriter& writer, const ChildParents& records, int level, std::uint32_t code) {
    const ChildParent& ancestor = records.BySerial(ParentLinks::AncestorSerial(code));
    if (ParentLinks::AncestorIsKeyOnly(code))
        writer.Put(level, ancestor.Parent(), std::string_view(), kBlank);
    else
        writer.Put(level, ancestor.Child(), ancestor.Description(), kBlank);
}

// The run balances its records in collection order, which is serial order. Each ancestor on a
// level costs a fetch of its record and one of its texts from memory, which would wait one
// after the other; so while one record is laid out, the records of the ancestors kept for the
// record kRecordsAhead serials later, and the texts of those kept for the one kTextsAhead
// later, are fetched. Any other order only makes the fetches useless.
constexpr std::int32_t kRecordsAhead = 16;
constexpr std::int32_t kTextsAhead = 8;

void FetchAhead(const RunState& state, std::int32_t self) {
    const ParentLinks& links = state.links;
    const ChildParents& records = state.colChildParents;
    const auto width = static_cast<std::size_t>(links.keptLevels) + 1;
    const auto count = static_cast<std::int32_t>(links.parent.size());
    const auto shownOf = [&](const std::uint32_t* kept) {
        return kept[0] == ParentLinks::kCutWalk
                   ? 0
                   : std::min<std::uint32_t>(kept[0], static_cast<std::uint32_t>(links.keptLevels));
    };
    if (self + kRecordsAhead < count) {
        const std::uint32_t* kept =
            links.ancestors.data() + static_cast<std::size_t>(self + kRecordsAhead) * width;
        for (std::uint32_t n = 1, shown = shownOf(kept); n <= shown; ++n)
            __builtin_prefetch(&records.BySerial(ParentLinks::AncestorSerial(kept[n])));
    }
    if (self + kTextsAhead < count) {
        const std::uint32_t* kept =
            links.ancestors.data() + static_cast<std::size_t>(self + kTextsAhead) * width;
        for (std::uint32_t n = 1, shown = shownOf(kept); n <= shown; ++n) {
            const ChildParent& ancestor = records.BySerial(ParentLinks::AncestorSerial(kept[n]));
            __builtin_prefetch(ancestor.Child().data());
            __builtin_prefetch(ancestor.Description().data());
        }
    }
}

}  // namespace

bool BalanceRecord(RunState& state, const ChildParent& record) {
    LinkParents(state);
    const ParentLinks& links = state.links;
    const ChildParents& records = state.colChildParents;
    const std::int32_t self = records.SerialOf(record);
    const auto at = static_cast<std::size_t>(self);
    const std::vector<std::int32_t>& parentOf = links.parent;

    const int levels = state.iLevelCount;
    const std::string_view child = record.Child();
    const std::string_view description = record.Description();
    LevelWriter writer(state.LevelBuffer, state.bDescription);

    const bool inner = links.inner[at] != 0;
    const bool written = !inner || state.IncludeParents;

    if (parentOf[at] == ParentLinks::kTop) {
        // A top record stands on every level.
        for (int n = 1; n <= levels; ++n)
            writer.Put(n, child, description, n <= 2 ? kBlank : kQuestion);
        return written;
    }

    std::string_view pad = kBlank;
    int ancestors = 0;
    const std::uint32_t* kept =
        links.keptLevels > 0
            ? links.ancestors.data() + at * (static_cast<std::size_t>(links.keptLevels) + 1)
            : nullptr;
    if (kept != nullptr) FetchAhead(state, self);
    if (kept != nullptr && kept[0] != ParentLinks::kCutWalk) {
        // The walk's outcome, made once from the parent's: it reaches the top, and the topmost
        // ancestors are kept, top first.
        ancestors = static_cast<int>(kept[0]);
        pad = kQuestion;
        const int shown = std::min(ancestors, levels);
        for (int n = 1; n <= shown; ++n) PutAncestor(writer, records, n, kept[n]);
    } else {
        // Walk up: entry d of arrPath is the ancestor d steps above the record. Ancestors are
        // looked up under this record's context, which the links give without a look-up in
        // most runs.
        const bool byLookup = state.bContextWithLineBreak;
        std::int32_t current = self;
        int d = 1;
        for (bool stopped = false; d <= kMaxWalkSteps && !stopped; ++d) {
            PathEntry& entry = state.arrPath[static_cast<std::size_t>(d)];
            const std::int32_t up = byLookup ? ParentByLookup(state, record.Context(), current)
                                             : parentOf[static_cast<std::size_t>(current)];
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
            const PathEntry& entry = state.arrPath[static_cast<std::size_t>(ancestors - n + 1)];
            PutAncestor(writer, records, n, ParentLinks::AncestorCode(entry.serial, entry.keyOnly));
        }
    }

    if (ancestors < levels) writer.Put(ancestors + 1, child, description, kBlank);
    if (ancestors + 2 <= levels)
        writer.Put(ancestors + 2, child, description, inner ? kBlank : kQuestion);
    for (int n = ancestors + 3; n <= levels; ++n) writer.Put(n, child, description, pad);
    return written;
}

}  // namespace levelizer
