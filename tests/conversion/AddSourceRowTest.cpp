/*
 * Checks what source rows leave behind in a run's state: records, child index entries and parent
 * keys, or an error that names the offending row. Each test feeds rows to its own RunState, and
 * those that compare parent keys call LinkParents first.
 */
#include "conversion/AddSourceRow.h"
#include "conversion/LinkParents.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "conversion/ParentKeys.h"
#include "conversion/RunState.h"
#include "platform/Error.h"
#include "platform/ExpectError.h"

namespace levelizer {
namespace {

using testing::ExpectError;
using testing::ParentKeys;

TEST(AddSourceRow, RecordIsSharedBetweenCollectionAndChildIndex) {
    RunState state(3, false);
    AddSourceRow(state, "B", "A", "desc", "");
    const auto& byIndex = state.childIndex.at("B");
    EXPECT_EQ(byIndex, state.records.Item("B"));
    // Writes through the child index's handle and reads back by position, which would fail if
    // either side held a copy.
    byIndex->SetDescription("seen by both");
    EXPECT_EQ(state.records.Item(1)->Description(), "seen by both");
}

TEST(AddSourceRow, EveryParentKeyCountsAlsoWithoutRecord) {
    RunState state(3, false);
    AddSourceRow(state, "A", "", "", "");   // top: the empty parent key is a parent key too
    AddSourceRow(state, "S", "S", "", "");  // names itself: no record, still a parent
    AddSourceRow(state, "B", "A", "", "");
    AddSourceRow(state, "C", "A", "", "");  // A again: held once
    EXPECT_EQ(state.records.Count(), 3);
    EXPECT_FALSE(state.childIndex.contains("S"));
    LinkParents(state);
    EXPECT_EQ(ParentKeys(state), (std::set<std::string>{"", "S", "A"}));
}

TEST(AddSourceRow, ContextsMakeDifferentNodes) {
    RunState state(3, false);
    state.hasContext = true;
    AddSourceRow(state, "A", "P", "", "K1");
    AddSourceRow(state, "A", "P", "", "K2");
    AddSourceRow(state, "", "", "", "K3");  // names itself under its context: no record
    EXPECT_EQ(state.records.Count(), 2);
    // With contexts on, the child index key is the context, CR LF, then the child key, so the two
    // rows for "A" do not collide.
    EXPECT_TRUE(state.childIndex.contains("K1\r\nA"));
    EXPECT_TRUE(state.childIndex.contains("K2\r\nA"));
    LinkParents(state);
    // The K3 row has an empty parent key, so its entry is the context and line break with nothing
    // after them.
    EXPECT_EQ(ParentKeys(state), (std::set<std::string>{"K1\r\nP", "K2\r\nP", "K3\r\n"}));
    // Under a context an empty child key is an ordinary key.
    AddSourceRow(state, "", "P", "", "K1");
    EXPECT_TRUE(state.childIndex.contains("K1\r\n"));
}

TEST(AddSourceRow, DuplicateChildKeyIgnoringCaseEndsTheRun) {
    RunState plain(3, false);
    // The capital É (U+00C9) folds to é (U+00E9), so this key and "éMILE" both fold to "émile" and
    // clash.
    AddSourceRow(plain, "Émile", "P", "", "");
    std::string text =
        ExpectError(Error::kDuplicateKey, [&] { AddSourceRow(plain, "éMILE", "Q", "", ""); });
    // The message quotes the key as the refused row spells it, not as the stored record does.
    EXPECT_NE(text.find("'éMILE'"), std::string::npos) << text;
    // The refused row must leave neither a second record nor a second index entry.
    EXPECT_EQ(plain.records.Count(), 1);
    EXPECT_EQ(plain.childIndex.size(), 1u);

    RunState withContext(3, false);
    withContext.hasContext = true;
    AddSourceRow(withContext, "a", "P", "", "Ctx");
    // Context and child key differ from the first row only in letter case, so case is ignored in
    // both parts.
    text =
        ExpectError(Error::kDuplicateKey, [&] { AddSourceRow(withContext, "A", "P", "", "CTX"); });
    EXPECT_NE(text.find("'A'"), std::string::npos) << text;
    EXPECT_NE(text.find("'CTX'"), std::string::npos) << text;
}

// This holds for a run without contexts; under a context the same kind of row is accepted, as
// ContextsMakeDifferentNodes shows.
TEST(AddSourceRow, EmptyChildKeyWithParentEndsTheRun) {
    RunState state(3, false);
    const std::string text =
        ExpectError(Error::kInvalidArgument, [&] { AddSourceRow(state, "", "Papa", "", ""); });
    EXPECT_NE(text.find("'Papa'"), std::string::npos) << text;
    // Empty child and empty parent name each other: no record, no error.
    AddSourceRow(state, "", "", "", "");
    // Zero also proves that the refused "Papa" row entered no record before it failed.
    EXPECT_EQ(state.records.Count(), 0);
}

}  // namespace
}  // namespace levelizer
