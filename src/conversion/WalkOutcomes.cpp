#include "conversion/WalkOutcomes.h"

#include <utility>

#include "conversion/LinkParents.h"

namespace levelizer {

namespace {

// From the leaves up: each record is counted into its parent once all of its children are,
// so `through` ends as the number of records whose walk passes a record, itself included.
// Returns the records in that order; the ones never reached that way lie on a loop, and keep
// children left.
std::vector<std::int32_t> CountFromTheLeavesUp(const std::vector<std::int32_t>& parentOf,
                                               std::vector<std::int64_t>& through,
                                               std::vector<std::uint32_t>& childrenLeft) {
    const std::size_t count = parentOf.size();
    childrenLeft.assign(count, 0);
    for (const std::int32_t up : parentOf)
        if (up >= 0) ++childrenLeft[static_cast<std::size_t>(up)];
    through.assign(count, 1);
    std::vector<std::int32_t> upward;
    upward.reserve(count);
    for (std::size_t serial = 0; serial < count; ++serial)
        if (childrenLeft[serial] == 0) upward.push_back(static_cast<std::int32_t>(serial));
    for (std::size_t i = 0; i < upward.size(); ++i) {
        const std::int32_t up = parentOf[static_cast<std::size_t>(upward[i])];
        if (up < 0) continue;
        const auto at = static_cast<std::size_t>(up);
        through[at] += through[static_cast<std::size_t>(upward[i])];
        if (--childrenLeft[at] == 0) upward.push_back(up);
    }
    return upward;
}

void FindLoops(const std::vector<std::int32_t>& parentOf,
               const std::vector<std::uint32_t>& childrenLeft, WalkOutcomes& walks) {
    const std::size_t count = parentOf.size();
    walks.loopOf.assign(count, -1);
    walks.placeInLoop.assign(count, 0);
    for (std::size_t serial = 0; serial < count; ++serial) {
        if (childrenLeft[serial] == 0 || walks.loopOf[serial] >= 0) continue;
        WalkOutcomes::Loop loop;
        auto member = static_cast<std::int32_t>(serial);
        do {
            const auto at = static_cast<std::size_t>(member);
            walks.loopOf[at] = static_cast<std::int32_t>(walks.loops.size());
            walks.placeInLoop[at] = static_cast<std::int32_t>(loop.members.size());
            loop.members.push_back(member);
            loop.recordsInto += walks.through[at];
            member = parentOf[at];
        } while (member != static_cast<std::int32_t>(serial));
        walks.loops.push_back(std::move(loop));
    }
}

// From the tops down, in the reverse of the upward order: each record's steps and anchor from
// those of its parent.
void CountFromTheTopsDown(const std::vector<std::int32_t>& parentOf,
                          const std::vector<std::int32_t>& upward, WalkOutcomes& walks) {
    const std::size_t count = parentOf.size();
    walks.steps.assign(count, WalkOutcomes::kOnOrIntoLoop);
    walks.anchor.assign(count, 0);
    for (std::size_t serial = 0; serial < count; ++serial)
        if (walks.loopOf[serial] >= 0) walks.anchor[serial] = static_cast<std::int32_t>(serial);
    for (auto it = upward.rbegin(); it != upward.rend(); ++it) {
        const auto at = static_cast<std::size_t>(*it);
        const std::int32_t up = parentOf[at];
        if (up == ParentLinks::kTop) {
            walks.steps[at] = 0;
        } else if (up == ParentLinks::kNoRecord) {
            walks.steps[at] = 1;
            walks.anchor[at] = *it;
        } else {
            const auto above = static_cast<std::size_t>(up);
            if (walks.steps[above] == WalkOutcomes::kOnOrIntoLoop) {
                walks.anchor[at] = walks.anchor[above];
            } else {
                walks.steps[at] = walks.steps[above] + 1;
                walks.anchor[at] = walks.steps[above] == 0 ? *it : walks.anchor[above];
            }
        }
    }
}

}  // namespace

WalkOutcomes MeasureWalks(const RunState& state) {
    RequireLinks(state);
    const std::vector<std::int32_t>& parentOf = state.links.parent;
    WalkOutcomes walks;
    std::vector<std::uint32_t> childrenLeft;
    const std::vector<std::int32_t> upward =
        CountFromTheLeavesUp(parentOf, walks.through, childrenLeft);
    FindLoops(parentOf, childrenLeft, walks);
    CountFromTheTopsDown(parentOf, upward, walks);
    return walks;
}

}  // namespace levelizer
