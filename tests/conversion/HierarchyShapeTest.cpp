#include "conversion/HierarchyShape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/RunState.h"
#include "conversion/SourceRows.h"

namespace levelizer {
namespace {

using testing::Chain;
using testing::SourceRow;

// Besides, how deep it is at 3 levels: the level the deepest record stands on, or would, and
// how many records fall below the third; cut walks have no depth.
TEST(HierarchyShape, CountsCutWalksParentsOfNoRecordAndTheDepth) {
    struct Case {
        const char* what;
        std::vector<SourceRow> rows;
        bool context;
        std::int64_t walksCut, orphanParents, deepest, below;
    } cases[] = {
        {"a plain tree", {{"A", "", ""}, {"B", "A", ""}, {"C", "B", ""}}, false, 0, 0, 3, 0},
        {"a chain of six", Chain("A", 5), false, 0, 0, 6, 3},
        {"two records naming each other", {{"A", "B", ""}, {"B", "A", ""}}, false, 2, 0, 0, 0},
        {"a record leading into a loop",
         {{"C", "A", ""}, {"A", "B", ""}, {"B", "A", ""}, {"D", "", ""}},
         false,
         3,
         0,
         1,
         0},
        // The walk of the record 299 steps below the top still ends there; one more is cut.
        {"a chain of 299 below its top", Chain("T", 299), false, 0, 0, 300, 297},
        {"a chain of 300 below its top", Chain("T", 300), false, 1, 0, 300, 297},
        // A parent that is no record takes level 1 of its branch.
        {"one missing parent named twice",
         {{"L1", "RND", ""},
          {"L2", "RND", ""},
          {"J", "PARTNER", ""},
          {"K", "J", ""},
          {"M", "K", ""}},
         false,
         0,
         2,
         4,
         1},
        // A parent is looked up in the record's own context.
        {"the same missing parent in two contexts",
         {{"A", "X", "K1"}, {"B", "X", "K2"}, {"X", "", "K3"}},
         true,
         0,
         2,
         2,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunState state(3, false);
        state.hasContext = c.context;
        testing::EnterRows(state, c.rows);
        const HierarchyShape shape = MeasureHierarchyShape(state, MeasureWalks(state));
        EXPECT_EQ(shape.walksCut, c.walksCut);
        EXPECT_EQ(shape.orphanParents, c.orphanParents);
        EXPECT_EQ(shape.DeepestLevel(), c.deepest);
        EXPECT_EQ(shape.RecordsBelowLevels(), c.below);
    }
}

}  // namespace
}  // namespace levelizer
