#include "conversion/ProblemRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/HierarchyShape.h"
#include "conversion/RunState.h"
#include "conversion/SourceRows.h"

namespace levelizer {
namespace {

using testing::Chain;
using testing::Ring;
using testing::SourceRow;

using Kind = ProblemRecord::Kind;

// What a test expects of one problem; the kind says which list it is in.
struct Expected {
    Kind kind;
    std::string context, key, parentKey;
    std::int64_t affected;
    std::string path;
    std::int64_t chainSteps = 0;
};

std::vector<Expected> Seen(const ProblemRecords& found) {
    std::vector<Expected> seen;
    for (const auto* list : {&found.missingParents, &found.cutWalks})
        for (const ProblemRecord& p : *list)
            seen.push_back(
                {p.kind, p.context, p.key, p.parentKey, p.recordsAffected, p.path, p.chainSteps});
    return seen;
}

void PrintTo(const Expected& e, std::ostream* out) {
    *out << "{" << static_cast<int>(e.kind) << " [" << e.context << "] " << e.key << " ^"
         << e.parentKey << " x" << e.affected << " '" << e.path << "' " << e.chainSteps << "}";
}
bool operator==(const Expected& a, const Expected& b) {
    return a.kind == b.kind && a.context == b.context && a.key == b.key &&
           a.parentKey == b.parentKey && a.affected == b.affected && a.path == b.path &&
           a.chainSteps == b.chainSteps;
}

// Every member of Ring(size) affects the whole ring; its path goes round from itself.
std::vector<Expected> RingProblems(int size) {
    auto key = [&](int i) { return "K" + std::to_string((i - 1) % size + 1); };
    std::vector<Expected> problems;
    for (int i = 1; i <= size; ++i)
        problems.push_back({Kind::kLoop, "", key(i), key(i + 1), size,
                            key(i) + " > " + key(i + 1) + " > " + key(i + 2) + " > " + key(i + 3) +
                                " > " + key(i + 4) + " > (" + std::to_string(size - 6) +
                                " more) > " + key(i + size - 1) + " > " + key(i)});
    return problems;
}

TEST(ProblemRecords, NameEachMissingParentAndEachCutWalkWithWhatItRanThrough) {
    std::vector<SourceRow> chainUnderMissing = Chain("T", 301);
    chainUnderMissing[0].parent = "GONE";
    struct Case {
        const char* what;
        std::vector<SourceRow> rows;
        bool context;
        std::vector<Expected> problems;
    } cases[] = {
        {"a plain tree", {{"A", "", ""}, {"B", "A", ""}, {"C", "B", ""}}, false, {}},
        {"two records naming each other",
         {{"TFA", "TFB", ""}, {"TFB", "TFA", ""}},
         false,
         {{Kind::kLoop, "", "TFA", "TFB", 2, "TFA > TFB > TFA"},
          {Kind::kLoop, "", "TFB", "TFA", 2, "TFB > TFA > TFB"}}},
        // The members come first, as every record running into the loop counts for them; C
        // shows the loop from where its walk enters it.
        {"a record running into a loop",
         {{"C", "A", ""}, {"A", "B", ""}, {"B", "A", ""}, {"D", "C", ""}},
         false,
         {{Kind::kLoop, "", "A", "B", 4, "A > B > A"},
          {Kind::kLoop, "", "B", "A", 4, "B > A > B"},
          {Kind::kLoop, "", "C", "A", 2, "A > B > A"},
          {Kind::kLoop, "", "D", "C", 1, "A > B > A"}}},
        {"a loop of ten, shortened", Ring(10), false, RingProblems(10)},
        // The walk of the record 299 steps below its top still ends there; one more is cut.
        {"a chain of 299 below its top", Chain("T", 299), false, {}},
        {"a chain of 301 below its top",
         Chain("T", 301),
         false,
         {{Kind::kLongChain, "", "T300", "T299", 2,
           "T300 > T299 > T298 > T297 > T296 > (294 more) > T1 > T", 300},
          {Kind::kLongChain, "", "T301", "T300", 1,
           "T301 > T300 > T299 > T298 > T297 > (295 more) > T1 > T", 301}}},
        {"a chain that ends at a missing parent",
         chainUnderMissing,
         false,
         {{Kind::kMissingParent, "", "GONE", "", 302, ""},
          {Kind::kLongChain, "", "T299", "T298", 3,
           "T299 > T298 > T297 > T296 > T295 > (294 more) > T > GONE", 300},
          {Kind::kLongChain, "", "T300", "T299", 2,
           "T300 > T299 > T298 > T297 > T296 > (295 more) > T > GONE", 301},
          {Kind::kLongChain, "", "T301", "T300", 1,
           "T301 > T300 > T299 > T298 > T297 > (296 more) > T > GONE", 302}}},
        // The branch under a missing parent counts whole; the larger branch comes first.
        {"missing parents with their branches",
         {{"JVX", "PARTNER", ""}, {"LAB1", "RND", ""}, {"LAB2", "RND", ""}, {"CELL", "LAB2", ""}},
         false,
         {{Kind::kMissingParent, "", "RND", "", 3, ""},
          {Kind::kMissingParent, "", "PARTNER", "", 1, ""}}},
        // A parent is looked up in the record's own context.
        {"the same missing parent in two contexts",
         {{"A", "X", "K1"}, {"B", "X", "K2"}, {"X", "", "K3"}},
         true,
         {{Kind::kMissingParent, "K1", "X", "", 1, ""},
          {Kind::kMissingParent, "K2", "X", "", 1, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunState state(3, false);
        state.hasContext = c.context;
        testing::EnterRows(state, c.rows);
        const WalkOutcomes walks = MeasureWalks(state);
        const ProblemRecords found = FindProblemRecords(state, walks, static_cast<std::size_t>(-1));
        EXPECT_EQ(Seen(found), c.problems);
        // The same records as the summary counts.
        const HierarchyShape shape = MeasureHierarchyShape(state, walks);
        EXPECT_EQ(static_cast<std::int64_t>(found.missingParents.size()), shape.orphanParents);
        EXPECT_EQ(static_cast<std::int64_t>(found.cutWalks.size()), shape.walksCut);
    }
}

}  // namespace
}  // namespace levelizer

namespace levelizer {
namespace {

struct Below {
    std::string context, key, parentKey;
    std::int64_t level;
    std::string path;
    bool operator==(const Below&) const = default;
};

void PrintTo(const Below& b, std::ostream* out) {
    *out << "{[" << b.context << "] " << b.key << " ^" << b.parentKey << " @" << b.level << " '"
         << b.path << "'}";
}

// Records with at least as many ancestors as levels (3 here), the deepest first, each with the
// ancestors that did not fit either, from the topmost of them down.
TEST(ProblemRecords, NameTheRecordsBelowTheLevelsDeepestFirst) {
    std::vector<SourceRow> deepChain = Chain("T", 20);
    struct Case {
        const char* what;
        std::vector<SourceRow> rows;
        bool context;
        std::size_t kept;
        std::int64_t total;
        std::vector<Below> below;
    } cases[] = {
        {"a chain of six",
         Chain("A", 5),
         false,
         10,
         3,
         {{"", "A5", "A4", 6, "A3 > A4"}, {"", "A4", "A3", 5, "A3"}, {"", "A3", "A2", 4, ""}}},
        {"only the deepest kept", Chain("A", 5), false, 1, 3, {{"", "A5", "A4", 6, "A3 > A4"}}},
        {"a long path shortened",
         deepChain,
         false,
         1,
         18,
         {{"", "T20", "T19", 21, "T3 > T4 > T5 > T6 > T7 > (10 more) > T18 > T19"}}},
        // A missing parent takes level 1; loops have no depth and stay cut walks.
        {"under a missing parent, beside a loop",
         {{"B", "GONE", ""}, {"C", "B", ""}, {"D", "C", ""}, {"P", "Q", ""}, {"Q", "P", ""}},
         false,
         10,
         1,
         {{"", "D", "C", 4, ""}}},
        // The same keys in two contexts are two hierarchies of their own.
        {"in contexts",
         {{"A", "", "K1"},
          {"B", "A", "K1"},
          {"C", "B", "K1"},
          {"D", "C", "K1"},
          {"A", "", "K2"},
          {"B", "A", "K2"},
          {"D", "B", "K2"}},
         true,
         10,
         1,
         {{"K1", "D", "C", 4, ""}}},
        {"within the levels", {{"A", "", ""}, {"B", "A", ""}, {"C", "B", ""}}, false, 10, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunState state(3, false);
        state.hasContext = c.context;
        testing::EnterRows(state, c.rows);
        const ProblemRecords found = FindProblemRecords(state, MeasureWalks(state), c.kept);
        EXPECT_EQ(found.belowLevelsTotal, c.total);
        EXPECT_EQ(found.levelCount, 3);
        std::vector<Below> seen;
        for (const ProblemRecord& p : found.belowLevels) {
            EXPECT_EQ(p.kind, Kind::kBelowLevels);
            EXPECT_EQ(p.recordsAffected, 1);
            seen.push_back({p.context, p.key, p.parentKey, p.level, p.path});
        }
        EXPECT_EQ(seen, c.below);
    }
}

}  // namespace
}  // namespace levelizer
