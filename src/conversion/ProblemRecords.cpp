#include "conversion/ProblemRecords.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "conversion/LinkParents.h"

namespace levelizer {

namespace {

// The balancing takes at most this many steps up a chain.
constexpr std::int64_t kStepLimit = RunState::kPathEntries - 1;
// A path of more keys shows the first kHeadKeys, how many are left out, and the last two.
constexpr std::int64_t kShownKeys = 8;
constexpr std::int64_t kHeadKeys = 5;
// The depth of a record that is on a loop or runs into one.
constexpr std::int32_t kOnOrIntoLoop = -1;

// `count` keys, key(i) for the i-th, joined by " > ", with the middle left out when long.
template <typename KeyAt>
std::string PathText(std::int64_t count, KeyAt key) {
    std::string text;
    auto add = [&](std::string_view part) {
        if (!text.empty()) text += " > ";
        text += part;
    };
    if (count <= kShownKeys) {
        for (std::int64_t i = 0; i < count; ++i) add(key(i));
        return text;
    }
    for (std::int64_t i = 0; i < kHeadKeys; ++i) add(key(i));
    add("(" + std::to_string(count - kHeadKeys - 2) + " more)");
    add(key(count - 2));
    add(key(count - 1));
    return text;
}

struct Loop {
    std::vector<std::int32_t> members;  // in walk order
    std::int64_t recordsInto = 0;       // the members and every record that runs into them
};

// Sorts by records affected, most first, then by first place in the source.
void Order(std::vector<std::pair<std::int32_t, ProblemRecord>>& found,
           std::vector<ProblemRecord>& into) {
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.second.recordsAffected != b.second.recordsAffected)
            return a.second.recordsAffected > b.second.recordsAffected;
        return a.first < b.first;
    });
    into.reserve(found.size());
    for (auto& entry : found) into.push_back(std::move(entry.second));
}

}  // namespace

ProblemRecords FindProblemRecords(const RunState& state, std::size_t belowLevelsKept) {
    RequireLinks(state);
    const std::vector<std::int32_t>& parentOf = state.links.parent;
    const ChildParents& records = state.colChildParents;
    const std::size_t count = parentOf.size();
    auto parentAt = [&](std::int32_t serial) { return parentOf[static_cast<std::size_t>(serial)]; };

    // From the leaves up: each record is counted into its parent once all of its children are,
    // so `through` ends as the number of records whose walk passes a record, itself included.
    // Whatever is never reached that way lies on a loop.
    std::vector<std::uint32_t> childrenLeft(count, 0);
    for (const std::int32_t up : parentOf)
        if (up >= 0) ++childrenLeft[static_cast<std::size_t>(up)];
    std::vector<std::int64_t> through(count, 1);
    std::vector<std::int32_t> upward;
    upward.reserve(count);
    for (std::size_t serial = 0; serial < count; ++serial)
        if (childrenLeft[serial] == 0) upward.push_back(static_cast<std::int32_t>(serial));
    for (std::size_t i = 0; i < upward.size(); ++i) {
        const std::int32_t up = parentAt(upward[i]);
        if (up < 0) continue;
        const auto at = static_cast<std::size_t>(up);
        through[at] += through[static_cast<std::size_t>(upward[i])];
        if (--childrenLeft[at] == 0) upward.push_back(up);
    }

    std::vector<Loop> loops;
    std::vector<std::int32_t> loopOf(count, -1);
    std::vector<std::int32_t> placeInLoop(count, 0);
    for (std::size_t serial = 0; serial < count; ++serial) {
        if (childrenLeft[serial] == 0 || loopOf[serial] >= 0) continue;
        Loop loop;
        auto member = static_cast<std::int32_t>(serial);
        do {
            const auto at = static_cast<std::size_t>(member);
            loopOf[at] = static_cast<std::int32_t>(loops.size());
            placeInLoop[at] = static_cast<std::int32_t>(loop.members.size());
            loop.members.push_back(member);
            loop.recordsInto += through[at];
            member = parentAt(member);
        } while (member != static_cast<std::int32_t>(serial));
        loops.push_back(std::move(loop));
    }

    // From the tops down: each record's steps up to its top (kOnOrIntoLoop for a walk that
    // never gets there) and its anchor: for a walk into a loop the member it enters by, for a
    // chain the record one step below the top.
    std::vector<std::int32_t> steps(count, kOnOrIntoLoop);
    std::vector<std::int32_t> anchor(count, 0);
    for (std::size_t serial = 0; serial < count; ++serial)
        if (loopOf[serial] >= 0) anchor[serial] = static_cast<std::int32_t>(serial);
    for (auto it = upward.rbegin(); it != upward.rend(); ++it) {
        const auto at = static_cast<std::size_t>(*it);
        const std::int32_t up = parentAt(*it);
        if (up == ParentLinks::kTop) {
            steps[at] = 0;
        } else if (up == ParentLinks::kNoRecord) {
            steps[at] = 1;
            anchor[at] = *it;
        } else {
            const auto above = static_cast<std::size_t>(up);
            if (steps[above] == kOnOrIntoLoop) {
                anchor[at] = anchor[above];
            } else {
                steps[at] = steps[above] + 1;
                anchor[at] = steps[above] == 0 ? *it : anchor[above];
            }
        }
    }

    std::string room;
    std::vector<std::pair<std::int32_t, ProblemRecord>> missing;
    std::unordered_map<std::string, std::size_t> missingByKey;
    std::vector<std::pair<std::int32_t, ProblemRecord>> cut;
    for (std::size_t at = 0; at < count; ++at) {
        const auto serial = static_cast<std::int32_t>(at);
        const ChildParent& record = records.BySerial(serial);
        if (parentOf[at] == ParentLinks::kNoRecord) {
            std::string lookup(LookupKey(state.bContext, record.Context(), record.Parent(), room));
            auto [place, added] = missingByKey.try_emplace(std::move(lookup), missing.size());
            if (added) {
                ProblemRecord problem;
                problem.context = record.Context();
                problem.key = record.Parent();
                missing.emplace_back(serial, std::move(problem));
            }
            missing[place->second].second.recordsAffected += through[at];
        }
        if (steps[at] != kOnOrIntoLoop && steps[at] <= kStepLimit) continue;

        ProblemRecord problem;
        problem.context = record.Context();
        problem.key = record.Child();
        problem.parentKey = record.Parent();
        if (steps[at] == kOnOrIntoLoop) {
            problem.kind = ProblemRecord::Kind::kLoop;
            const auto entry = static_cast<std::size_t>(anchor[at]);
            const Loop& loop = loops[static_cast<std::size_t>(loopOf[entry])];
            const auto size = static_cast<std::int64_t>(loop.members.size());
            problem.recordsAffected = loopOf[at] >= 0 ? loop.recordsInto : through[at];
            // Round the loop from the entry back to it.
            problem.path = PathText(size + 1, [&](std::int64_t i) {
                const std::int64_t place = (placeInLoop[entry] + i) % size;
                return records.BySerial(loop.members[static_cast<std::size_t>(place)]).Child();
            });
        } else {
            problem.kind = ProblemRecord::Kind::kLongChain;
            problem.recordsAffected = through[at];
            problem.chainSteps = steps[at];
            // The first keys are walked to; the last two are the anchor and the top above it.
            std::vector<std::string_view> head;
            for (std::int32_t up = serial; static_cast<std::int64_t>(head.size()) < kHeadKeys;
                 up = parentAt(up))
                head.push_back(records.BySerial(up).Child());
            const ChildParent& below = records.BySerial(anchor[at]);
            const std::int32_t top = parentAt(anchor[at]);
            const std::string_view topKey =
                top == ParentLinks::kNoRecord ? below.Parent() : records.BySerial(top).Child();
            const std::int64_t keys = steps[at] + 1;
            problem.path = PathText(keys, [&](std::int64_t i) {
                if (i == keys - 1) return topKey;
                if (i == keys - 2) return below.Child();
                return head[static_cast<std::size_t>(i)];
            });
        }
        cut.emplace_back(serial, std::move(problem));
    }

    ProblemRecords found;
    Order(missing, found.missingParents);
    Order(cut, found.cutWalks);
    found.levelCount = state.iLevelCount;

    // Records with at least as many ancestors as there are levels, deepest first; only those
    // kept get their texts.
    std::vector<std::pair<std::int32_t, std::int32_t>> below;  // steps, serial
    for (std::size_t at = 0; at < count; ++at)
        if (steps[at] != kOnOrIntoLoop && steps[at] <= kStepLimit && steps[at] >= state.iLevelCount)
            below.emplace_back(steps[at], static_cast<std::int32_t>(at));
    found.belowLevelsTotal = static_cast<std::int64_t>(below.size());
    const std::size_t kept = std::min(belowLevelsKept, below.size());
    const auto deeperFirst = [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    };
    std::partial_sort(below.begin(), below.begin() + static_cast<std::ptrdiff_t>(kept), below.end(),
                      deeperFirst);
    std::vector<std::string_view> unfit;
    for (std::size_t i = 0; i < kept; ++i) {
        const auto [ancestors, serial] = below[i];
        const ChildParent& record = records.BySerial(serial);
        ProblemRecord problem;
        problem.kind = ProblemRecord::Kind::kBelowLevels;
        problem.context = record.Context();
        problem.key = record.Child();
        problem.parentKey = record.Parent();
        problem.recordsAffected = 1;
        problem.level = ancestors + 1;
        // The ancestors below the last level are the nearest ones: they never reach the top,
        // so each is a record.
        unfit.clear();
        for (std::int32_t up = parentAt(serial);
             static_cast<std::int32_t>(unfit.size()) < ancestors - state.iLevelCount;
             up = parentAt(up))
            unfit.push_back(records.BySerial(up).Child());
        problem.path = PathText(static_cast<std::int64_t>(unfit.size()), [&](std::int64_t k) {
            return unfit[unfit.size() - 1 - static_cast<std::size_t>(k)];
        });
        found.belowLevels.push_back(std::move(problem));
    }
    return found;
}

}  // namespace levelizer
