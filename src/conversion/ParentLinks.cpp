#include "conversion/ParentLinks.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "conversion/ParallelParts.h"

namespace levelizer {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// The records below each record, by serial: the children of record r are
// list[Begin(r)] .. list[End(r) - 1]. Filled in place, so that making them takes no more memory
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

// The storage of the texts that the kept ancestors show (ParentLinks::shown), shared by the
// walkers of several threads: each copies into a block of its own and takes a new one under
// the lock, so that a text's place never changes.
class ShownTexts {
public:
    static constexpr std::size_t kBlock = std::size_t{1} << ParentLinks::kShownBlockShift;
    static constexpr std::size_t kMostBlocks = std::size_t{1}
                                               << (32 - ParentLinks::kShownBlockShift);

    explicit ShownTexts(std::vector<std::unique_ptr<char[]>>& blocks) : blocks_(blocks) {}

    // Whether some text found no place: the places are then not to be used.
    bool TooLarge() const { return tooLarge_.load(std::memory_order_relaxed); }

    // A block of at least `size` bytes for a walker: its number, and where it begins.
    bool NewBlock(std::size_t size, std::uint32_t& number, char*& at) {
        const std::lock_guard lock(mutex_);
        if (blocks_.size() == kMostBlocks) {
            tooLarge_.store(true, std::memory_order_relaxed);
            return false;
        }
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(std::max(size, kBlock)));
        number = static_cast<std::uint32_t>(blocks_.size() - 1);
        at = blocks_.back().get();
        return true;
    }
    void SetTooLarge() { tooLarge_.store(true, std::memory_order_relaxed); }

private:
    std::vector<std::unique_ptr<char[]>>& blocks_;
    std::mutex mutex_;
    std::atomic<bool> tooLarge_{false};
};

// What every walker of one PlaceAncestors reads and writes: the links, the records, the child
// lists and the settings. Each record is entered by exactly one walker, which alone writes its
// entries of reach, ancestors and lowestShown.
struct Placement {
    ParentLinks& links;
    const ChildParents& collection;
    const ChildLists& children;
    ShownTexts& texts;
    int keptLevels;
    int shownLevels;
    std::size_t limit;
    bool withDescriptions;
};

// Until a record is entered its reach tells whether it was seen: two values that no reach
// takes.
constexpr std::uint16_t kUnseen = ParentLinks::kReachCount;
constexpr std::uint16_t kOnSearch = ParentLinks::kReachCount - 1;

// One pass down the hierarchy from a record, depth first with a stack of its own, so that a
// chain of any length costs no more than its records. `path` holds the ancestors of the
// record being entered, top first: the record `k` steps up is path[size - k], and its walk
// shows the ancestors from the one `limit` steps up (or the top) downwards.
class AncestorWalker {
public:
    explicit AncestorWalker(const Placement& placement) : p_(placement) {}

    // Lays out the branch below the top record `top`.
    void FromTop(std::int32_t top) {
        path_.clear();
        pathShown_.clear();
        // A parent key that is no record heads the walk of its record.
        if (p_.links.parent[static_cast<std::size_t>(top)] == ParentLinks::kNoRecord) {
            path_.push_back(ParentLinks::Entry(top, true));
            pathShown_.push_back(kNone);
        }
        Descend(top);
    }

    // Lays out what lies on the ring of `ringRecord` and below it: the ring record is entered
    // with its ancestors of one full walk above it, laid out the same way round and round.
    // Ring records stand on the path again above their ring: their places are kept by record,
    // from the first ring on.
    void FromRing(std::int32_t ringRecord) {
        if (!onRing_ && p_.keptLevels > 0) shownRecord_.assign(p_.links.parent.size(), kNone);
        onRing_ = true;
        path_.assign(p_.limit + 1, 0);
        pathShown_.assign(p_.limit + 1, kNone);
        std::int32_t above = ringRecord;
        for (std::size_t k = p_.limit + 1; k-- > 0;) {
            above = p_.links.parent[static_cast<std::size_t>(above)];
            path_[k] = ParentLinks::Entry(above, false);
        }
        Descend(ringRecord);
    }

private:
    // Copies a key and a description into the shown texts; their place there. A block holds
    // many; a text longer than a block gets a block of its own.
    std::uint32_t Show(std::string_view key, std::string_view description) {
        if (!p_.withDescriptions) description = {};
        const std::size_t size = 2 * sizeof(std::uint32_t) + key.size() + description.size();
        if (key.size() + description.size() >= kNone) {
            p_.texts.SetTooLarge();
            return 0;
        }
        if (!block_ || used_ + size > ShownTexts::kBlock) {
            if (!p_.texts.NewBlock(size, blockNumber_, block_)) {
                block_ = nullptr;
                return 0;
            }
            used_ = 0;
        }
        const auto place =
            static_cast<std::uint32_t>((blockNumber_ << ParentLinks::kShownBlockShift) | used_);
        char* at = block_ + used_;
        const std::uint32_t sizes[2] = {static_cast<std::uint32_t>(key.size()),
                                        static_cast<std::uint32_t>(description.size())};
        std::memcpy(at, sizes, sizeof sizes);
        at += sizeof sizes;
        if (!key.empty()) std::memcpy(at, key.data(), key.size());
        if (!description.empty())
            std::memcpy(at + key.size(), description.data(), description.size());
        used_ += size;
        return place;
    }

    std::uint32_t ShownOf(std::uint32_t entry) {
        const std::int32_t serial = ParentLinks::EntrySerial(entry);
        const ChildParent& record = p_.collection.BySerial(serial);
        if (ParentLinks::EntryKeyOnly(entry)) return Show(record.Parent(), std::string_view());
        if (!onRing_) return Show(record.Child(), record.Description());
        std::uint32_t& place = shownRecord_[static_cast<std::size_t>(serial)];
        if (place == kNone) place = Show(record.Child(), record.Description());
        return place;
    }

    void Enter(std::int32_t serial) {
        ParentLinks& links = p_.links;
        const auto at = static_cast<std::size_t>(serial);
        const std::size_t depth = path_.size();
        const bool cut = depth > p_.limit;
        const std::size_t found = cut ? p_.limit : depth;
        links.reach[at] = static_cast<std::uint16_t>(found | (cut ? ParentLinks::kCut : 0u));
        const std::size_t first = cut ? depth - p_.limit : 0;
        const std::size_t levelsShown = std::min(found, static_cast<std::size_t>(p_.shownLevels));
        if (p_.keptLevels > 0) {
            std::uint32_t* row =
                links.ancestors.data() + at * static_cast<std::size_t>(p_.keptLevels);
            for (std::size_t n = 0; n < levelsShown; ++n) {
                std::uint32_t& place = pathShown_[first + n];
                if (place == kNone) place = ShownOf(path_[first + n]);
                row[n] = place;
            }
        } else if (levelsShown > 0) {
            links.lowestShown[at] = path_[first + levelsShown - 1];
        }
        path_.push_back(ParentLinks::Entry(serial, false));
        pathShown_.push_back(kNone);
        frames_.push_back({serial, p_.children.Begin(at)});
    }

    void Descend(std::int32_t top) {
        Enter(top);
        while (!frames_.empty()) {
            Frame& frame = frames_.back();
            if (frame.nextChild < p_.children.End(static_cast<std::size_t>(frame.serial))) {
                const std::int32_t child = p_.children[frame.nextChild++];
                const std::uint16_t seen = p_.links.reach[static_cast<std::size_t>(child)];
                if (seen == kUnseen || seen == kOnSearch) Enter(child);
            } else {
                frames_.pop_back();
                path_.pop_back();
                pathShown_.pop_back();
            }
        }
    }

    struct Frame {
        std::int32_t serial;
        std::uint32_t nextChild;
    };

    const Placement& p_;
    std::vector<std::uint32_t> path_;
    std::vector<std::uint32_t>
        pathShown_;  // place in the shown texts of path_[i], made at first use
    std::vector<Frame> frames_;
    bool onRing_ = false;
    std::vector<std::uint32_t> shownRecord_;
    // The walker's own block of shown texts, and how much of it is used.
    char* block_ = nullptr;
    std::uint32_t blockNumber_ = 0;
    std::size_t used_ = 0;
};

// Makes what KeepAncestors makes, keeping texts only `withTexts`; false when the texts did not
// fit.
bool PlaceAncestors(ParentLinks& links, const ChildParents& collection, int levels, int stepLimit,
                    bool withDescriptions, bool withTexts, std::size_t parts) {
    using Links = ParentLinks;
    const std::vector<std::int32_t>& parent = links.parent;
    const std::size_t records = parent.size();
    const int keptLevels = withTexts && levels >= 1 && levels <= Links::kMaxKeptLevels ? levels : 0;
    links.keptLevels = keptLevels;
    const int shownLevels = std::clamp(levels, 0, stepLimit);
    links.ancestors.clear();
    links.shown.clear();
    links.lowestShown.clear();
    links.reach.assign(records, kUnseen);
    if (keptLevels > 0) {
        links.ancestors.assign(records * static_cast<std::size_t>(keptLevels), 0);
    } else if (shownLevels > 0) {
        links.lowestShown.assign(records, 0);
    }

    const ChildLists children(parent);
    ShownTexts texts(links.shown);
    const Placement placement{links,
                              collection,
                              children,
                              texts,
                              keptLevels,
                              shownLevels,
                              static_cast<std::size_t>(stepLimit),
                              withDescriptions};

    // The branches below the tops share nothing, so they are shared out among `parts` threads,
    // the tops dealt round in turn.
    std::vector<std::int32_t> tops;
    for (std::size_t r = 0; r < records; ++r)
        if (parent[r] < 0) tops.push_back(static_cast<std::int32_t>(r));
    std::vector<AncestorWalker> walkers(parts, AncestorWalker(placement));
    RunInParts(parts, [&](std::size_t part) {
        for (std::size_t t = part; t < tops.size(); t += parts) walkers[part].FromTop(tops[t]);
    });

    // What is left lies on a ring or below one: every walk there is cut. From any such record
    // the parents lead into its ring.
    AncestorWalker& walker = walkers.front();
    std::vector<std::uint16_t>& reach = links.reach;
    for (std::size_t r = 0; r < records; ++r) {
        if (reach[r] != kUnseen) continue;
        auto ringRecord = static_cast<std::int32_t>(r);
        while (reach[static_cast<std::size_t>(ringRecord)] == kUnseen) {
            reach[static_cast<std::size_t>(ringRecord)] = kOnSearch;
            ringRecord = parent[static_cast<std::size_t>(ringRecord)];
        }
        walker.FromRing(ringRecord);
    }

    return !texts.TooLarge();
}

}  // namespace

void ParentLinks::KeepAncestors(const ChildParents& collection, int levels, bool withDescriptions,
                                std::size_t parts) {
    // When the texts do not fit their places, the levels are followed up the links instead.
    if (!PlaceAncestors(*this, collection, levels, kWalkStepLimit, withDescriptions, true, parts))
        PlaceAncestors(*this, collection, levels, kWalkStepLimit, withDescriptions, false, parts);
}

}  // namespace levelizer
