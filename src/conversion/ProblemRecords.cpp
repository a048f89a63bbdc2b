#include "conversion/ProblemRecords.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace levelizer {

namespace {

// A path of more keys shows the first kHeadKeys, how many are left out, and the last two.
constexpr std::int64_t kShownKeys = 8;
constexpr std::int64_t kHeadKeys = 5;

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

// The problems found, each with the serial of the record it was first found at.
using Found = std::vector<std::pair<std::int32_t, ProblemRecord>>;

// Sorts by records affected, most first, then by first place in the source.
void Order(Found& found, std::vector<ProblemRecord>& into) {
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.second.recordsAffected != b.second.recordsAffected)
            return a.second.recordsAffected > b.second.recordsAffected;
        return a.first < b.first;
    });
    into.reserve(found.size());
    for (auto& entry : found) into.push_back(std::move(entry.second));
}

// The parent keys that are the child of no record, each once under its lookup key, with the
// records of its branch.
Found MissingParents(const RunState& state, const WalkOutcomes& walks) {
    const std::vector<std::int32_t>& parentOf = state.links.parent;
    const ChildParents& records = state.records;
    std::string buffer;
    Found missing;
    std::unordered_map<std::string, std::size_t> missingByKey;
    for (std::size_t at = 0; at < parentOf.size(); ++at) {
        if (parentOf[at] != ParentLinks::kNoRecord) continue;
        const auto serial = static_cast<std::int32_t>(at);
        const ChildParent& record = records.BySerial(serial);
        std::string lookup(LookupKey(state.hasContext, record.Context(), record.Parent(), buffer));
        auto [place, added] = missingByKey.try_emplace(std::move(lookup), missing.size());
        if (added) {
            ProblemRecord problem;
            problem.context = record.Context();
            problem.key = record.Parent();
            missing.emplace_back(serial, std::move(problem));
        }
        missing[place->second].second.recordsAffected += walks.through[at];
    }
    return missing;
}

// A walk on a loop or into one: the loop from where the walk enters it round to that key again.
void DescribeLoop(const ChildParents& records, const WalkOutcomes& walks, std::size_t at,
                  ProblemRecord& problem) {
    problem.kind = ProblemRecord::Kind::kLoop;
    const auto entry = static_cast<std::size_t>(walks.anchor[at]);
    const WalkOutcomes::Loop& loop = walks.loops[static_cast<std::size_t>(walks.loopOf[entry])];
    const auto size = static_cast<std::int64_t>(loop.members.size());
    problem.recordsAffected = walks.loopOf[at] >= 0 ? loop.recordsInto : walks.through[at];
    problem.path = PathText(size + 1, [&](std::int64_t i) {
        const std::int64_t place = (walks.placeInLoop[entry] + i) % size;
        return records.BySerial(loop.members[static_cast<std::size_t>(place)]).Child();
    });
}

// A chain deeper than the step limit: the record up to the top, shortened.
void DescribeLongChain(const std::vector<std::int32_t>& parentOf, const ChildParents& records,
                       const WalkOutcomes& walks, std::size_t at, ProblemRecord& problem) {
    auto parentAt = [&](std::int32_t serial) { return parentOf[static_cast<std::size_t>(serial)]; };
    problem.kind = ProblemRecord::Kind::kLongChain;
    problem.recordsAffected = walks.through[at];
    problem.chainSteps = walks.steps[at];
    // The first keys are walked to; the last two are the anchor and the top above it.
    std::vector<std::string_view> head;
    for (auto up = static_cast<std::int32_t>(at);
         static_cast<std::int64_t>(head.size()) < kHeadKeys; up = parentAt(up))
        head.push_back(records.BySerial(up).Child());
    const ChildParent& below = records.BySerial(walks.anchor[at]);
    const std::int32_t top = parentAt(walks.anchor[at]);
    const std::string_view topKey =
        top == ParentLinks::kNoRecord ? below.Parent() : records.BySerial(top).Child();
    const std::int64_t keys = walks.steps[at] + 1;
    problem.path = PathText(keys, [&](std::int64_t i) {
        if (i == keys - 1) return topKey;
        if (i == keys - 2) return below.Child();
        return head[static_cast<std::size_t>(i)];
    });
}

// Every record whose walk is cut at the step limit.
Found CutWalks(const RunState& state, const WalkOutcomes& walks) {
    const std::vector<std::int32_t>& parentOf = state.links.parent;
    const ChildParents& records = state.records;
    Found cut;
    for (std::size_t at = 0; at < parentOf.size(); ++at) {
        if (!walks.Cut(at)) continue;
        const auto serial = static_cast<std::int32_t>(at);
        const ChildParent& record = records.BySerial(serial);
        ProblemRecord problem;
        problem.context = record.Context();
        problem.key = record.Child();
        problem.parentKey = record.Parent();
        if (walks.steps[at] == WalkOutcomes::kOnOrIntoLoop)
            DescribeLoop(records, walks, at, problem);
        else
            DescribeLongChain(parentOf, records, walks, at, problem);
        cut.emplace_back(serial, std::move(problem));
    }
    return cut;
}

// Records with at least as many ancestors as there are levels, deepest first; only the first
// `kept` get their texts.
void BelowLevels(const RunState& state, const WalkOutcomes& walks, std::size_t kept,
                 ProblemRecords& found) {
    const std::vector<std::int32_t>& parentOf = state.links.parent;
    const ChildParents& records = state.records;
    auto parentAt = [&](std::int32_t serial) { return parentOf[static_cast<std::size_t>(serial)]; };
    std::vector<std::pair<std::int32_t, std::int32_t>> below;  // steps, serial
    for (std::size_t at = 0; at < parentOf.size(); ++at)
        if (!walks.Cut(at) && walks.steps[at] >= state.levelCount)
            below.emplace_back(walks.steps[at], static_cast<std::int32_t>(at));
    found.belowLevelsTotal = static_cast<std::int64_t>(below.size());
    kept = std::min(kept, below.size());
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
             static_cast<std::int32_t>(unfit.size()) < ancestors - state.levelCount;
             up = parentAt(up))
            unfit.push_back(records.BySerial(up).Child());
        problem.path = PathText(static_cast<std::int64_t>(unfit.size()), [&](std::int64_t k) {
            return unfit[unfit.size() - 1 - static_cast<std::size_t>(k)];
        });
        found.belowLevels.push_back(std::move(problem));
    }
}

}  // namespace

ProblemRecords FindProblemRecords(const RunState& state, const WalkOutcomes& walks,
                                  std::size_t belowLevelsKept) {
    ProblemRecords found;
    Found missing = MissingParents(state, walks);
    Order(missing, found.missingParents);
    Found cut = CutWalks(state, walks);
    Order(cut, found.cutWalks);
    found.levelCount = state.levelCount;
    BelowLevels(state, walks, belowLevelsKept, found);
    return found;
}

}  // namespace levelizer
