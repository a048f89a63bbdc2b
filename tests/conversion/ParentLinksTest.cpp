// The parent links and kept ancestors against the walk that looks every ancestor up by its
// key, and the lookup-key table under them.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "conversion/AddSourceRow.h"
#include "conversion/BalancedCells.h"
#include "conversion/HierarchyShape.h"
#include "conversion/LinkParents.h"
#include "conversion/LookupKeys.h"
#include "conversion/ParentKeys.h"
#include "conversion/RunState.h"
#include "platform/Error.h"
#include "platform/ExpectError.h"

namespace levelizer {
namespace {

using testing::BalancedCells;
using testing::ExpectInternalFault;
using testing::IsParentKey;
using testing::ParentKeys;

struct Row {
    std::string child, parent, description, context;
};

// The shapes a walk meets. Ragged: tops, parents that are no record, rows that name themselves,
// small rings, a chain deeper than the walk's limit. The others are each one shape that a walk
// of the full limit would meet at every record.
enum class Shape { kRagged, kLongChain, kRing, kManyChains };

struct ShapeCase {
    const char* name;
    Shape shape;
    bool contexts;
    const char* contextBreak;  // put inside every context
};

std::vector<Row> Hierarchy(std::uint32_t seed, const ShapeCase& shape) {
    std::mt19937 random(seed);
    std::vector<Row> rows;
    auto context = [&] {
        if (!shape.contexts) return std::string();
        return "C" + std::string(shape.contextBreak) + std::to_string(random() % 3);
    };
    auto chain = [&](const std::string& name, int length, const std::string& top) {
        const std::string chainContext = context();
        for (int i = 0; i < length; ++i)
            rows.push_back({name + std::to_string(i), i == 0 ? top : name + std::to_string(i - 1),
                            "d" + name + std::to_string(i), chainContext});
    };
    switch (shape.shape) {
        case Shape::kRagged: {
            const int nodes = 1500;
            for (int i = 0; i < nodes; ++i) {
                Row row{"K" + std::to_string(i), "", "d" + std::to_string(i), context()};
                const auto kind = random() % 20;
                if (kind == 0) {
                    row.parent = "";  // a top
                } else if (kind == 1) {
                    row.parent = "X" + std::to_string(random() % 20);  // no record has this key
                } else if (kind == 2) {
                    row.parent =
                        "K" + std::to_string(random() % nodes);  // later, earlier or itself
                } else {
                    row.parent =
                        i == 0 ? "" : "K" + std::to_string(random() % i);  // an earlier node
                }
                if (row.parent == row.child) row.parent = "";
                rows.push_back(row);
            }
            // A ring of three, a record leading into it, and a row that names itself.
            rows.push_back({"R1", "R2", "r1", context()});
            rows.push_back({"R2", "R3", "r2", context()});
            rows.push_back({"R3", "R1", "r3", context()});
            rows.push_back({"R0", "R1", "r0", context()});
            rows.push_back({"S", "S", "", context()});
            // A chain of 320 below a top, so that the walks of its lowest records are cut.
            chain("T", 321, "");
            break;
        }
        case Shape::kLongChain:
            chain("L", 1300, "");
            break;
        case Shape::kManyChains:
            for (int c = 0; c < 4; ++c) chain("M" + std::to_string(c) + "_", 330, "X");
            break;
        case Shape::kRing: {
            // One ring through 700 records, with short branches hanging below some of them.
            const std::string ringContext = context();
            const int length = 700;
            for (int i = 0; i < length; ++i)
                rows.push_back({"R" + std::to_string(i), "R" + std::to_string((i + 1) % length),
                                "r" + std::to_string(i), ringContext});
            for (int b = 0; b < 60; ++b)
                rows.push_back({"B" + std::to_string(b), "R" + std::to_string(random() % length),
                                "b" + std::to_string(b), ringContext});
            for (int b = 60; b < 90; ++b)
                rows.push_back({"B" + std::to_string(b), "B" + std::to_string(random() % b),
                                "b" + std::to_string(b), ringContext});
            break;
        }
    }
    std::shuffle(rows.begin(), rows.end(), random);
    return rows;
}

std::string Balanced(RunState& state, const ChildParent& record) {
    BalancedCells cells(state);
    const bool written = cells.Balance(record);
    std::string text = written ? "written:" : "left out:";
    for (int n = 1; n <= state.levelCount; ++n)
        text += " " + cells[3 * n - 2] + "|" + cells[3 * n - 1] + "[" + cells[3 * n] + "]";
    return text;
}

// The results made once for every record give each the layout of the walk that looks each
// ancestor up under the record's context, for every shape and for level counts on both sides
// of the kept levels and of the walk's limit.
TEST(ParentLinks, EveryRecordIsLaidOutAsTheWalkDoes) {
    const ShapeCase shapes[] = {
        {"ragged", Shape::kRagged, false, ""},
        {"ragged with contexts", Shape::kRagged, true, ""},
        {"contexts holding CR LF", Shape::kRagged, true, "\r\n"},
        {"one long chain", Shape::kLongChain, false, ""},
        {"chains below a parent of no record", Shape::kManyChains, true, ""},
        {"a ring with branches", Shape::kRing, false, ""},
    };
    for (const ShapeCase& shape : shapes) {
        const std::vector<Row> rows = Hierarchy(shape.contexts ? 7 : 3, shape);
        for (const std::int16_t levels : {1, 2, 4, 16, 17, 40, 300}) {
            for (const bool includeParents : {false, true}) {
                if (includeParents && shape.shape != Shape::kRagged) continue;
                SCOPED_TRACE(std::string(shape.name) + ", " + std::to_string(levels) + " levels" +
                             (includeParents ? ", with parents" : ""));
                RunState fast(levels, includeParents);
                RunState walked(levels, includeParents);
                for (RunState* state : {&fast, &walked}) {
                    state->hasDescription = true;
                    state->hasContext = shape.contexts;
                    for (const Row& row : rows)
                        AddSourceRow(*state, row.child, row.parent, row.description, row.context);
                }
                walked.lookUpEveryStep = true;
                // The links made by several threads, as a large run makes them; and, as in a
                // run, the keys let go where no walk looks them up.
                fast.linkThreads = 3;
                fast.keepKeys = walked.keepKeys = false;
                LinkParents(fast);
                LinkParents(walked);
                ASSERT_FALSE(fast.links.walkByLookup);
                ASSERT_TRUE(fast.records.KeysReleased());
                ASSERT_FALSE(walked.records.KeysReleased());
                ASSERT_EQ(fast.links.keptLevels, levels <= 16 ? levels : 0);
                ASSERT_EQ(fast.records.Count(), walked.records.Count());
                for (std::int32_t position = 1; position <= fast.records.Count(); ++position) {
                    const auto a = fast.records.Item(position);
                    const auto b = walked.records.Item(position);
                    ASSERT_EQ(Balanced(fast, *a), Balanced(walked, *b))
                        << a->Child() << " under " << a->Context();
                }
            }
        }
    }
}

TEST(ParentLinks, EveryRowsParentKeyCountsAlsoOfTopsAndRowsWithoutRecord) {
    RunState state(3, false);
    state.twoPartKey = true;
    AddSourceRow(state, "A,1", ",Q", "", "");   // a top that names the record ",Q"
    AddSourceRow(state, ",Q", "B,1", "", "");   // ",Q" names B,1, which is no record
    AddSourceRow(state, "C,3", "A,1", "", "");  //
    AddSourceRow(state, "C,3", "C,3", "", "");  // no record, but C,3 is a parent key
    LinkParents(state);
    for (const char* key : {",Q", "B,1", "A,1", "C,3"}) EXPECT_TRUE(IsParentKey(state, key)) << key;
    EXPECT_FALSE(IsParentKey(state, ",q"));
    EXPECT_EQ(ParentKeys(state).size(), 4u);
    EXPECT_EQ(state.links.innerCount, 3);
    const HierarchyShape shape = MeasureHierarchyShape(state, MeasureWalks(state));
    EXPECT_EQ(shape.orphanParents, 1);  // B,1; the top's ",Q" is a record
    BalancedCells cells(state);
    EXPECT_FALSE(cells.Balance(*state.records.Item(",Q")));
    EXPECT_EQ(cells[1] + cells[3] + cells[7] + cells[9],
              "B,1 ,Q ");  // ",Q" is inner: a blank on the level below its own
}

TEST(ParentLinks, RowsAddedAfterBalancingAreLinkedAgain) {
    RunState state(3, false);
    AddSourceRow(state, "B", "A", "", "");
    LinkParents(state);
    BalancedCells cells(state);
    ASSERT_TRUE(cells.Balance(*state.records.Item("B")));
    EXPECT_EQ(cells[1], "A");  // A is no record yet
    AddSourceRow(state, "A", "R", "", "");
    AddSourceRow(state, "C", "B", "", "");  // B becomes inner
    LinkParents(state);
    EXPECT_FALSE(cells.Balance(*state.records.Item("B")));
    EXPECT_EQ(cells[1] + cells[4] + cells[7], "RAB");
}

// Links that miss rows entered since are refused rather than read beyond their end.
TEST(ParentLinks, ReadingLinksThatMissRowsIsAnInternalFault) {
    RunState state(3, false);
    AddSourceRow(state, "A", "", "", "");
    for (bool linkedBefore : {false, true}) {
        SCOPED_TRACE(linkedBefore ? "a row after the links" : "no links");
        if (linkedBefore) {
            LinkParents(state);
            AddSourceRow(state, "B", "A", "", "");
        }
        const auto record = state.records.Item(1);
        BalancedCells cells(state);
        ExpectInternalFault([&] { cells.Balance(*record); });
        ExpectInternalFault([&] { ParentKeys(state); });
        ExpectInternalFault([&] { MeasureWalks(state); });
    }
}

TEST(ParentLinks, TextsSetAfterBalancingAreSeenByTheNextRecord) {
    RunState state(3, false);
    state.hasDescription = true;
    AddSourceRow(state, "A", "", "top", "");
    AddSourceRow(state, "B", "A", "middle", "");
    AddSourceRow(state, "C", "B", "low", "");
    AddSourceRow(state, "X", "", "other top", "");
    LinkParents(state);
    const auto c = state.records.Item("C");
    BalancedCells cells(state);
    cells.Balance(*c);
    EXPECT_EQ(cells[2] + "|" + cells[5], "top|middle");
    state.records.Item("A")->SetDescription("new top");
    LinkParents(state);
    cells.Balance(*c);
    EXPECT_EQ(cells[2] + "|" + cells[5], "new top|middle");
    // A new parent key moves B, and C with it, under X.
    state.records.Item("B")->SetParent("X");
    LinkParents(state);
    cells.Balance(*c);
    EXPECT_EQ(cells[1] + cells[4] + cells[7], "XBC");
    EXPECT_TRUE(IsParentKey(state, "X"));
    EXPECT_FALSE(IsParentKey(state, "A"));
}

TEST(LookupKeys, KeysThatShareALongBeginningStayApart) {
    LookupKeys keys;
    const std::string common(40, 'k');
    std::vector<std::string> texts = {"", "k", common, common + "1", common + "2", "K"};
    for (int i = 0; i < 3000; ++i) texts.push_back(common.substr(0, i % 41) + std::to_string(i));
    std::set<std::string> distinct(texts.begin(), texts.end());
    for (const std::string& text : texts) keys.Enter(text, false);
    EXPECT_EQ(keys.Size(), distinct.size());
    for (const std::string& text : distinct) {
        const auto id = keys.Find(text);
        ASSERT_NE(id, LookupKeys::kAbsent) << text;
        EXPECT_EQ(keys.Text(id), text);
        EXPECT_EQ(keys.Enter(text, false), id);
    }
    EXPECT_EQ(keys.Find(common + "3"), LookupKeys::kAbsent);
    EXPECT_EQ(keys.Find(common.substr(0, 20)), LookupKeys::kAbsent);
}

}  // namespace
}  // namespace levelizer
