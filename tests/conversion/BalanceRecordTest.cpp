#include "conversion/BalanceRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/AddSourceRow.h"
#include "conversion/BalancedCells.h"
#include "conversion/LinkParents.h"
#include "conversion/ParentKeys.h"
#include "conversion/RunState.h"
#include "platform/Error.h"
#include "platform/ExpectError.h"

namespace levelizer {
namespace {

using testing::BalancedCells;
using testing::ExpectError;
using testing::ParentKeys;

struct Row {
    std::string child;
    std::string parent;
    std::string description = "";
    std::string context = "";
};

struct Modes {
    bool twoPart = false;
    bool description = false;
    bool context = false;
};

// A run's state filled from source rows as the source reading fills it.
std::unique_ptr<RunState> Hierarchy(std::int16_t levels, bool includeParents,
                                    const std::vector<Row>& rows, Modes modes = {}) {
    auto state = std::make_unique<RunState>(levels, includeParents);
    state->twoPartKey = modes.twoPart;
    state->hasDescription = modes.description;
    state->hasContext = modes.context;
    for (const Row& row : rows)
        AddSourceRow(*state, row.child, row.parent, row.description, row.context);
    LinkParents(*state);
    return state;
}

// The levels of the cells as "key[marker]" joined by blanks.
std::string Levels(const RunState& state, const BalancedCells& cells) {
    std::string text;
    for (int n = 1; n <= state.levelCount; ++n) {
        if (n > 1) text += ' ';
        text += cells[3 * n - 2] + "[" + cells[3 * n] + "]";
    }
    return text;
}

std::string Descriptions(const RunState& state, const BalancedCells& cells) {
    std::string text;
    for (int n = 1; n <= state.levelCount; ++n) {
        if (n > 1) text += '|';
        text += cells[3 * n - 1];
    }
    return text;
}

struct Expected {
    std::string child;
    std::string levels;
    bool written;
};

// Balances every record in collection order and compares each with its expectation.
void ExpectBalanced(RunState& state, const std::vector<Expected>& expected) {
    ASSERT_EQ(state.records.Count(), static_cast<int>(expected.size()));
    BalancedCells cells(state);
    std::size_t i = 0;
    for (const auto& record : state.records) {
        const Expected& e = expected[i++];
        ASSERT_EQ(record->Child(), e.child);
        const bool written = cells.Balance(*record);
        EXPECT_EQ(Levels(state, cells), e.levels) << e.child;
        EXPECT_EQ(written, e.written) << e.child;
    }
}

const std::vector<Row> kExample = {{"A", ""}, {"B", "A"}, {"C", "B"}, {"D", "X"}};

TEST(BalanceRecord, WorkedExample) {
    for (const bool includeParents : {false, true}) {
        SCOPED_TRACE(includeParents ? "with parents" : "without parents");
        auto state = Hierarchy(4, includeParents, kExample);
        ExpectBalanced(*state, {
                                   {"A", "A[ ] A[ ] A[?] A[?]", includeParents},
                                   {"B", "A[ ] B[ ] B[ ] B[?]", includeParents},
                                   {"C", "A[ ] B[ ] C[ ] C[?]", true},
                                   {"D", "X[ ] D[ ] D[?] D[?]", true},
                               });
    }
}

TEST(BalanceRecord, WorkedExampleExtended) {
    // E stands exactly on the last level; F has more ancestors than there are levels.
    std::vector<Row> rows = kExample;
    rows.push_back({"E", "C"});
    rows.push_back({"F", "E"});
    rows.push_back({"G", ""});  // a top record that is nobody's parent
    for (const bool includeParents : {false, true}) {
        SCOPED_TRACE(includeParents ? "with parents" : "without parents");
        auto state = Hierarchy(4, includeParents, rows);
        ExpectBalanced(*state, {
                                   {"A", "A[ ] A[ ] A[?] A[?]", includeParents},
                                   {"B", "A[ ] B[ ] B[ ] B[?]", includeParents},
                                   {"C", "A[ ] B[ ] C[ ] C[ ]", includeParents},
                                   {"D", "X[ ] D[ ] D[?] D[?]", true},
                                   {"E", "A[ ] B[ ] C[ ] E[ ]", includeParents},
                                   {"F", "A[ ] B[ ] C[ ] E[ ]", true},
                                   {"G", "G[ ] G[ ] G[?] G[?]", true},
                               });
    }
}

TEST(BalanceRecord, InnerRecordWithMoreAncestorsThanLevelsFollowsIncludeParents) {
    // B has two ancestors on two levels: the record is on no level but still inner.
    for (const bool includeParents : {false, true}) {
        auto state = Hierarchy(2, includeParents, {{"R", ""}, {"A", "R"}, {"B", "A"}, {"C", "B"}});
        ExpectBalanced(*state, {
                                   {"R", "R[ ] R[ ]", includeParents},
                                   {"A", "R[ ] A[ ]", includeParents},
                                   {"B", "R[ ] A[ ]", includeParents},
                                   {"C", "R[ ] A[ ]", true},
                               });
    }
}

TEST(BalanceRecord, OneLevelShowsTheTopmostAncestor) {
    auto state = Hierarchy(1, false, kExample);
    ExpectBalanced(*state, {
                               {"A", "A[ ]", false},
                               {"B", "A[ ]", false},
                               {"C", "A[ ]", true},
                               {"D", "X[ ]", true},
                           });
}

// A run of no levels would write rows whose levels say nothing: it is refused before any record
// is entered, let alone balanced.
TEST(BalanceRecord, NoLevelsIsRefusedBeforeAnyRecord) {
    ExpectError(Error::kInvalidArgument, [] { Hierarchy(0, false, kExample); });
}

TEST(BalanceRecord, TwoRecordsNamingEachOtherWalkTheFullLimit) {
    for (const bool includeParents : {false, true}) {
        auto state = Hierarchy(5, includeParents, {{"X", "Y"}, {"Y", "X"}});
        // 299 ancestors: the topmost one reached is the parent itself for the odd count.
        ExpectBalanced(*state, {
                                   {"X", "Y[ ] X[ ] Y[ ] X[ ] Y[ ]", includeParents},
                                   {"Y", "X[ ] Y[ ] X[ ] Y[ ] X[ ]", includeParents},
                               });
    }
}

TEST(BalanceRecord, ChainLongerThanTheWalkIsCut) {
    // N0 is the top, Ni has the parent Ni-1. With 302 levels the levels below 299 ancestors
    // show whether the walk reached the top (pad "?") or was cut (pad stays " ").
    std::vector<Row> rows = {{"N0", ""}};
    for (int i = 1; i < 400; ++i)
        rows.push_back({"N" + std::to_string(i), "N" + std::to_string(i - 1)});
    auto state = Hierarchy(302, false, rows);
    BalancedCells cells(*state);

    const auto check = [&](int node, const std::string& top, const std::string& last3,
                           bool written) {
        SCOPED_TRACE("N" + std::to_string(node));
        const bool answer = cells.Balance(*state->records.Item(node + 1));
        EXPECT_EQ(answer, written);
        EXPECT_EQ(cells[1] + cells[3], top);
        std::string tail;
        for (int n = 300; n <= 302; ++n) tail += cells[3 * n - 2] + cells[3 * n];
        EXPECT_EQ(tail, last3);
    };
    // Cut after 299 steps: the topmost ancestor reached is N100, and the pad stays " ".
    check(399, "N100 ", "N399 N399?N399 ", true);
    // Reaches N1 at the last step, whose parent N0 would be the next: still cut.
    check(300, "N1 ", "N300 N300 N300 ", false);
    // Reaches the top N0 at the last step: the pad becomes "?".
    check(299, "N0 ", "N299 N299 N299?", false);
    // Short chains keep their layout.
    check(2, "N0 ", "N2?N2?N2?", false);
}

TEST(BalanceRecord, ContextsSeparateTheHierarchies) {
    const std::vector<Row> rows = {
        {"A", "", "", "K1"},
        {"B", "A", "", "K1"},
        {"C", "A", "", "K2"},  // A is a record only under K1
        {"A", "", "", "K3"},   // the same key under another context is another node
    };
    auto state = Hierarchy(3, false, rows, {.context = true});
    ExpectBalanced(*state, {
                               {"A", "A[ ] A[ ] A[?]", false},
                               {"B", "A[ ] B[ ] B[?]", true},
                               {"C", "A[ ] C[ ] C[?]", true},
                               {"A", "A[ ] A[ ] A[?]", true},
                           });
}

TEST(BalanceRecord, ContextParentOnlyElsewhereHasEmptyDescription) {
    const std::vector<Row> rows = {{"A", "", "top A", "K1"}, {"C", "A", "child C", "K2"}};
    auto state = Hierarchy(3, false, rows, {.description = true, .context = true});
    BalancedCells cells(*state);
    cells.Balance(*state->records.Item(2));
    EXPECT_EQ(Levels(*state, cells), "A[ ] C[ ] C[?]");
    EXPECT_EQ(Descriptions(*state, cells), "|child C|child C");
}

TEST(BalanceRecord, AContextWithALineBreakLooksAncestorsUpUnderTheWalkersContext) {
    // W's parent key "b\r\nc" under W's context "a" is R's lookup key, though R's context is
    // "a\r\nb"; W then looks R's parent Q up under "a" and finds the top S, while R itself
    // finds no record for Q under its own context.
    const std::vector<Row> rows = {
        {"Q", "", "top S", "a"},
        {"c", "Q", "dR", "a\r\nb"},
        {"W", "b\r\nc", "dW", "a"},
    };
    auto state = Hierarchy(4, true, rows, {.description = true, .context = true});
    ASSERT_TRUE(state->contextHasLineBreak);
    ExpectBalanced(*state, {
                               {"Q", "Q[ ] Q[ ] Q[?] Q[?]", true},
                               {"c", "Q[ ] c[ ] c[ ] c[?]", true},
                               {"W", "Q[ ] c[ ] W[ ] W[?]", true},
                           });
    BalancedCells cells(*state);
    cells.Balance(*state->records.Item(3));
    EXPECT_EQ(Descriptions(*state, cells), "top S|dR|dW|dW");
    cells.Balance(*state->records.Item(2));
    EXPECT_EQ(Descriptions(*state, cells), "|dR|dR|dR");
}

TEST(BalanceRecord, TwoPartKeys) {
    const std::vector<Row> rows = {
        {"A,1", ",Q"},   // empty first part: a top record whatever the second part holds
        {"B,2", "A,1"},  //
        {"C,3", "A,2"},  // A,2 is no record
        {"D,", "B,2"},   // an empty second part is an ordinary key
        {",5", "D,"},    // an empty first child part is an ordinary key too
    };
    auto state = Hierarchy(4, true, rows, {.twoPart = true});
    ExpectBalanced(*state, {
                               {"A,1", "A,1[ ] A,1[ ] A,1[?] A,1[?]", true},
                               {"B,2", "A,1[ ] B,2[ ] B,2[ ] B,2[?]", true},
                               {"C,3", "A,2[ ] C,3[ ] C,3[?] C,3[?]", true},
                               {"D,", "A,1[ ] B,2[ ] D,[ ] D,[ ]", true},
                               {",5", "A,1[ ] B,2[ ] D,[ ] ,5[ ]", true},
                           });
}

TEST(BalanceRecord, CommaIsAnOrdinaryCharacterOfSinglePartKeys) {
    auto state = Hierarchy(2, false, {{"A", ",x"}, {"B", "A"}});
    ExpectBalanced(*state, {{"A", ",x[ ] A[ ]", false}, {"B", ",x[ ] A[ ]", true}});
}

TEST(BalanceRecord, DescriptionsAreRewrittenForEveryRecord) {
    const std::vector<Row> rows = {{"A", "", "dA"}, {"B", "A", "dB"}, {"D", "X", "dD"}};
    auto state = Hierarchy(4, true, rows, {.description = true});
    BalancedCells cells(*state);
    cells.Balance(*state->records.Item(2));
    EXPECT_EQ(Descriptions(*state, cells), "dA|dB|dB|dB");
    cells.Balance(*state->records.Item(3));
    EXPECT_EQ(Descriptions(*state, cells), "|dD|dD|dD");
    cells.Balance(*state->records.Item(1));
    EXPECT_EQ(Descriptions(*state, cells), "dA|dA|dA|dA");
}

TEST(BalanceRecord, WithoutDescriptionsNoDescriptionCellIsWritten) {
    auto state = Hierarchy(3, true, {{"A", "", "dA"}, {"B", "A", "dB"}});
    BalancedCells cells(*state);
    for (int n = 1; n <= 3; ++n) cells.Put(3 * n - 1, "untouched");
    for (const auto& record : state->records) cells.Balance(*record);
    EXPECT_EQ(Descriptions(*state, cells), "untouched|untouched|untouched");
    EXPECT_EQ(cells[0], "");
}

TEST(BalanceRecord, LeavesTheHierarchyUnchanged) {
    auto state = Hierarchy(3, false, kExample);
    const auto children = state->childIndex.size();
    const auto parents = ParentKeys(*state);
    BalancedCells cells(*state);
    for (const auto& record : state->records) cells.Balance(*record);
    EXPECT_EQ(state->childIndex.size(), children);
    EXPECT_EQ(ParentKeys(*state), parents);
    EXPECT_EQ(state->records.Item("D")->Parent(), "X");
}

TEST(RunState, CountsTheLevelCellsAndAllocatesThePathOnce) {
    struct Case {
        std::int16_t levels;
        std::size_t cells;
    } cases[] = {{1, 4}, {4, 13}, {10921, 32764}};
    for (const auto& c : cases) {
        RunState state(c.levels, false);
        EXPECT_EQ(state.cells.Count(), c.cells) << c.levels;
        EXPECT_EQ(BalanceScratch().path.size(), 300u);
    }
}

// The level count is checked before anything is allocated for it (LevelCells).
TEST(RunState, RefusesLevelCountsWithoutCells) {
    ExpectError(Error::kInvalidArgument, [] { RunState state(0, false); });
    ExpectError(Error::kOverflow, [] { RunState state(10922, false); });
}

}  // namespace
}  // namespace levelizer
