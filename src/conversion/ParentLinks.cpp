#include "conversion/ParentLinks.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace levelizer {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// The records below each record, by serial: the children of record r are
// list[Begin(r)] .. list[End(r) - 1]. Filled in place, so that making them takes no more room
// than they keep.
class ChildLists {
public:
    explicit ChildLists(const std::vector<std::int32_t>& parent) : end_(parent.size(), 0) {
        // First where each record's children begin, then, filling, where they end.
        for (const std::int32_t up : parent)
            if (up >= 0) ++end_[static_cast<std::size_t>(up)];
        std::uint32_t begin = 0;
        for (std::uint32_t& at : end_) begin += std::exchange(at, begin);
        list_.resize(begin);
        for (std::size_t r = 0; r < parent.size(); ++r)
            if (parent[r] >= 0)
                list_[end_[static_cast<std::size_t>(parent[r])]++] = static_cast<std::int32_t>(r);
    }

    std::uint32_t Begin(std::size_t record) const { return record == 0 ? 0 : end_[record - 1]; }
    std::uint32_t End(std::size_t record) const { return end_[record]; }
    std::int32_t operator[](std::uint32_t at) const { return list_[at]; }

private:
    std::vector<std::uint32_t> end_;
    std::vector<std::int32_t> list_;
};

// Makes what KeepAncestors makes, keeping texts only `withTexts`; false when the texts did not
// fit.
bool PlaceAncestors(ParentLinks& links, const ChildParents& collection, int levels, int stepLimit,
                    bool withDescriptions, bool withTexts) {
    using Links = ParentLinks;
    const std::vector<std::int32_t>& parent = links.parent;
    std::vector<std::uint32_t>& ancestors = links.ancestors;
    std::vector<std::unique_ptr<char[]>>& shown = links.shown;
    std::vector<std::uint32_t>& lowestShown = links.lowestShown;
    std::vector<std::uint16_t>& reach = links.reach;
    const std::size_t records = parent.size();
    const int keptLevels = withTexts && levels >= 1 && levels <= Links::kMaxKeptLevels ? levels : 0;
    links.keptLevels = keptLevels;
    const int shownLevels = std::clamp(levels, 0, stepLimit);
    ancestors.clear();
    shown.clear();
    lowestShown.clear();
    // Until a record is entered its reach tells whether it was seen: two values that no reach
    // takes.
    constexpr std::uint16_t kUnseen = Links::kReachCount;
    constexpr std::uint16_t kOnSearch = Links::kReachCount - 1;
    reach.assign(records, kUnseen);

    // Copies a key and a description into `shown`; their place there. A block holds many; a
    // text longer than a block gets a block of its own.
    constexpr std::size_t kBlock = std::size_t{1} << Links::kShownBlockShift;
    constexpr std::size_t kMostBlocks = std::size_t{1} << (32 - Links::kShownBlockShift);
    std::size_t used = kBlock;  // in the last block
    bool tooLarge = false;
    auto show = [&](std::string_view key, std::string_view description) {
        if (!withDescriptions) description = {};
        const std::size_t size = 2 * sizeof(std::uint32_t) + key.size() + description.size();
        if (used + size > kBlock) {
            if (shown.size() == kMostBlocks || key.size() + description.size() >= kNone) {
                tooLarge = true;
                return std::uint32_t{0};
            }
            shown.push_back(std::make_unique_for_overwrite<char[]>(std::max(size, kBlock)));
            used = 0;
        }
        const auto place =
            static_cast<std::uint32_t>(((shown.size() - 1) << Links::kShownBlockShift) | used);
        char* at = shown.back().get() + used;
        const std::uint32_t sizes[2] = {static_cast<std::uint32_t>(key.size()),
                                        static_cast<std::uint32_t>(description.size())};
        std::memcpy(at, sizes, sizeof sizes);
        at += sizeof sizes;
        if (!key.empty()) std::memcpy(at, key.data(), key.size());
        if (!description.empty())
            std::memcpy(at + key.size(), description.data(), description.size());
        used += size;
        return place;
    };
    // Below the tops every record stands at one place of the path while its branch is laid
    // out, so the path keeps its place in `shown`. Ring records stand on the path again above
    // their ring: their places are kept by record, from the first ring on.
    std::vector<std::uint32_t> shownRecord;
    bool onRing = false;
    auto shownOf = [&](std::uint32_t entry) {
        const std::int32_t serial = Links::EntrySerial(entry);
        const ChildParent& record = collection.BySerial(serial);
        if (Links::EntryKeyOnly(entry)) return show(record.Parent(), std::string_view());
        if (!onRing) return show(record.Child(), record.Description());
        std::uint32_t& place = shownRecord[static_cast<std::size_t>(serial)];
        if (place == kNone) place = show(record.Child(), record.Description());
        return place;
    };
    const auto width = static_cast<std::size_t>(keptLevels);
    if (keptLevels > 0) {
        ancestors.assign(records * width, 0);
    } else if (shownLevels > 0) {
        lowestShown.assign(records, 0);
    }

    // One pass down the hierarchy, depth first with a stack of its own, so that a chain of any
    // length costs no more than its records. `path` holds the ancestors of the record being
    // entered, top first: the record `k` steps up is path[size - k], and its walk shows the
    // ancestors from the one `stepLimit` steps up (or the top) downwards.
    const ChildLists children(parent);
    std::vector<std::uint32_t> path;
    std::vector<std::uint32_t> pathShown;  // place in `shown` of path[i], made at first use
    struct Frame {
        std::int32_t serial;
        std::uint32_t nextChild;
    };
    std::vector<Frame> frames;
    const auto limit = static_cast<std::size_t>(stepLimit);

    auto enter = [&](std::int32_t serial) {
        const auto at = static_cast<std::size_t>(serial);
        const std::size_t depth = path.size();
        const bool cut = depth > limit;
        const std::size_t found = cut ? limit : depth;
        reach[at] = static_cast<std::uint16_t>(found | (cut ? Links::kCut : 0u));
        const std::size_t first = cut ? depth - limit : 0;
        const std::size_t levelsShown = std::min(found, static_cast<std::size_t>(shownLevels));
        if (keptLevels > 0) {
            std::uint32_t* row = ancestors.data() + at * width;
            for (std::size_t n = 0; n < levelsShown; ++n) {
                std::uint32_t& place = pathShown[first + n];
                if (place == kNone) place = shownOf(path[first + n]);
                row[n] = place;
            }
        } else if (levelsShown > 0) {
            lowestShown[at] = path[first + levelsShown - 1];
        }
        path.push_back(Links::Entry(serial, false));
        pathShown.push_back(kNone);
        frames.push_back({serial, children.Begin(at)});
    };
    auto descend = [&](std::int32_t top) {
        enter(top);
        while (!frames.empty()) {
            Frame& frame = frames.back();
            if (frame.nextChild < children.End(static_cast<std::size_t>(frame.serial))) {
                const std::int32_t child = children[frame.nextChild++];
                const std::uint16_t seen = reach[static_cast<std::size_t>(child)];
                if (seen == kUnseen || seen == kOnSearch) enter(child);
            } else {
                frames.pop_back();
                path.pop_back();
                pathShown.pop_back();
            }
        }
    };

    for (std::size_t r = 0; r < records; ++r) {
        const std::int32_t up = parent[r];
        if (up >= 0) continue;
        path.clear();
        pathShown.clear();
        // A parent key that is no record heads the walk of its record.
        if (up == Links::kNoRecord) {
            path.push_back(Links::Entry(static_cast<std::int32_t>(r), true));
            pathShown.push_back(kNone);
        }
        descend(static_cast<std::int32_t>(r));
    }

    // What is left lies on a ring or below one: every walk there is cut. From any such record
    // the parents lead into its ring; that ring record is entered with its ancestors of one
    // full walk above it, laid out the same way round and round.
    for (std::size_t r = 0; r < records; ++r) {
        if (reach[r] != kUnseen) continue;
        auto ringRecord = static_cast<std::int32_t>(r);
        while (reach[static_cast<std::size_t>(ringRecord)] == kUnseen) {
            reach[static_cast<std::size_t>(ringRecord)] = kOnSearch;
            ringRecord = parent[static_cast<std::size_t>(ringRecord)];
        }
        if (!onRing && keptLevels > 0) shownRecord.assign(records, kNone);
        onRing = true;
        path.assign(limit + 1, 0);
        pathShown.assign(limit + 1, kNone);
        std::int32_t above = ringRecord;
        for (std::size_t k = limit + 1; k-- > 0;) {
            above = parent[static_cast<std::size_t>(above)];
            path[k] = Links::Entry(above, false);
        }
        descend(ringRecord);
    }

    return !tooLarge;
}

}  // namespace

void ParentLinks::KeepAncestors(const ChildParents& collection, int levels, int stepLimit,
                                bool withDescriptions) {
    // When the texts do not fit their places, the levels are followed up the links instead.
    if (!PlaceAncestors(*this, collection, levels, stepLimit, withDescriptions, true))
        PlaceAncestors(*this, collection, levels, stepLimit, withDescriptions, false);
}

}  // namespace levelizer
