#include "conversion/ParentLinks.h"

#include <algorithm>

namespace levelizer {

void ParentLinks::KeepAncestors(const ChildParents& collection, int levels, int stepLimit,
                                bool withDescriptions) {
    keptLevels = levels >= 1 && levels <= kMaxKeptLevels ? levels : 0;
    ancestors.clear();
    shown.clear();
    if (keptLevels == 0) return;
    const std::size_t records = parent.size();

    // The place in `shown` of a record, and of the parent key of a record, made at first use.
    constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::vector<std::uint32_t> shownRecord(records, kNone);
    std::vector<std::uint32_t> shownParentKey(records, kNone);
    bool tooLarge = false;
    auto show = [&](std::string_view key, std::string_view description) {
        if (!withDescriptions) description = {};
        const std::size_t place = shown.size();
        const std::size_t size = 2 * sizeof(std::uint32_t) + key.size() + description.size();
        if (place + size >= kNone) {
            tooLarge = true;
            return std::uint32_t{0};
        }
        const std::uint32_t sizes[2] = {static_cast<std::uint32_t>(key.size()),
                                        static_cast<std::uint32_t>(description.size())};
        const char* const bytes = reinterpret_cast<const char*>(sizes);
        shown.insert(shown.end(), bytes, bytes + sizeof sizes);
        shown.insert(shown.end(), key.begin(), key.end());
        shown.insert(shown.end(), description.begin(), description.end());
        return static_cast<std::uint32_t>(place);
    };
    auto recordShown = [&](std::int32_t serial) {
        std::uint32_t& place = shownRecord[static_cast<std::size_t>(serial)];
        if (place == kNone) {
            const ChildParent& record = collection.BySerial(serial);
            place = show(record.Child(), record.Description());
        }
        return place;
    };
    auto parentKeyShown = [&](std::int32_t serial) {
        std::uint32_t& place = shownParentKey[static_cast<std::size_t>(serial)];
        if (place == kNone) place = show(collection.BySerial(serial).Parent(), std::string_view());
        return place;
    };

    const auto width = static_cast<std::size_t>(keptLevels) + 1;
    const auto kept = static_cast<std::uint32_t>(keptLevels);
    ancestors.assign(records * width, 0);
    auto row = [&](std::int32_t serial) {
        return ancestors.data() + static_cast<std::size_t>(serial) * width;
    };

    enum : std::uint8_t { kUnknown, kOnChain, kKnown };
    std::vector<std::uint8_t> known(records, kUnknown);
    std::vector<std::int32_t> chain;
    for (std::size_t start = 0; start < records; ++start) {
        // Climb to the first record whose ancestors are known or need no parent's.
        chain.clear();
        auto current = static_cast<std::int32_t>(start);
        bool loop = false;
        while (known[static_cast<std::size_t>(current)] != kKnown) {
            std::uint32_t* own = row(current);
            const std::int32_t up = parent[static_cast<std::size_t>(current)];
            if (up == kTop) {
                own[0] = 0;
                known[static_cast<std::size_t>(current)] = kKnown;
                break;
            }
            if (up == kNoRecord) {
                own[0] = 1;
                own[1] = parentKeyShown(current);
                known[static_cast<std::size_t>(current)] = kKnown;
                break;
            }
            if (known[static_cast<std::size_t>(current)] == kOnChain) {
                loop = true;
                break;
            }
            known[static_cast<std::size_t>(current)] = kOnChain;
            chain.push_back(current);
            current = up;
        }
        // Down again: each record has its parent's ancestors and the parent.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            std::uint32_t* own = row(*it);
            known[static_cast<std::size_t>(*it)] = kKnown;
            if (loop) {
                own[0] = kCutWalk;
                continue;
            }
            const std::int32_t up = parent[static_cast<std::size_t>(*it)];
            const std::uint32_t* above = row(up);
            const std::uint32_t count = above[0];
            if (count == kCutWalk || count + 1 > static_cast<std::uint32_t>(stepLimit)) {
                own[0] = kCutWalk;
                continue;
            }
            own[0] = count + 1;
            std::copy(above + 1, above + 1 + std::min(count, kept), own + 1);
            if (count < kept) own[1 + count] = recordShown(up);
        }
    }
    if (tooLarge) {
        // Every record is walked instead.
        keptLevels = 0;
        ancestors.clear();
        shown.clear();
    }
}

}  // namespace levelizer
