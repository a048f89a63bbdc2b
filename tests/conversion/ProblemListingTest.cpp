/*
 * Checks the two texts made from a ProblemRecords value: the problem listing for a terminal and
 * the CSV. Small builders fill in the fields that belong to one kind of problem and leave the rest
 * at their defaults, and the tests put the results into the lists by hand, so no hierarchy is
 * walked. Each text is compared whole, so a change of wording, order, spacing or line end fails
 * here. The listing ends its lines with LF, the CSV with CR LF.
 */
#include "conversion/ProblemListing.h"

#include <gtest/gtest.h>

#include "conversion/ProblemsCsv.h"

namespace levelizer {
namespace {

using Kind = ProblemRecord::Kind;

// The parent key and path stay empty, which the CSV shows as empty columns for this kind.
ProblemRecord Missing(std::string key, std::int64_t affected, std::string context = "") {
    ProblemRecord p;
    p.kind = Kind::kMissingParent;
    p.key = std::move(key);
    p.context = std::move(context);
    p.recordsAffected = affected;
    return p;
}

// The steps matter to long chains only; a loop keeps 0, and its line in the listing gives no step
// count.
ProblemRecord Cut(Kind kind, std::string key, std::string parent, std::int64_t affected,
                  std::string path, std::int64_t steps = 0) {
    ProblemRecord p;
    p.kind = kind;
    p.key = std::move(key);
    p.parentKey = std::move(parent);
    p.recordsAffected = affected;
    p.path = std::move(path);
    p.chainSteps = steps;
    return p;
}

TEST(ProblemListing, ShowsTheFirstOfEachKindAndHowManyMore) {
    ProblemRecords problems;
    problems.missingParents = {Missing("RND", 2), Missing("PARTNER", 1), Missing("OLD", 1)};
    problems.cutWalks = {Cut(Kind::kLoop, "TFA", "TFB", 2, "TFA > TFB > TFA"),
                         Cut(Kind::kLongChain, "T300", "T299", 1, "T300 > (298 more) > T", 300)};
    // The limit of 2 holds for each kind by itself: three missing parents give two lines and "1
    // more", while the two cut walks just fit and get no such line.
    EXPECT_EQ(ProblemListingText(problems, false, 2, "All of them: somewhere."),
              "Parents that are the child of no record, with the records under each:\n"
              "  RND: 2 records under it\n"
              "  PARTNER: 1 record under it\n"
              "  ... and 1 more\n"
              "Walks cut at the step limit, with the loop or chain each ran through:\n"
              "  TFA (parent TFB): the loop TFA > TFB > TFA, 2 records affected\n"
              "  T300 (parent T299): a chain of 300 steps T300 > (298 more) > T, 1 record "
              "affected\n"
              "All of them: somewhere.\n");
}

TEST(ProblemListing, NamesContextsAndKeepsTheTerminalSafe) {
    ProblemRecords problems;
    // The hex escape in the key ends at "[", which is no hex digit, so the key holds a real ESC.
    // ESC, CR and LF must come out as visible text, or a key could steer the terminal or break its
    // line.
    problems.missingParents = {Missing("X\x1b[2J", 1, "K1\r\nK2"), Missing("", 1, "K3")};
    EXPECT_EQ(ProblemListingText(problems, true, 5, ""),
              "Parents that are the child of no record, with the records under each:\n"
              "  X\\x1B[2J in context K1\\x0D\\x0AK2: 1 record under it\n"
              "  (empty key) in context K3: 1 record under it\n");
    // Without problems only the closing line is left, and an empty closing line gives no text at
    // all, not even a line end.
    EXPECT_EQ(ProblemListingText(ProblemRecords{}, false, 5, ""), "");
    EXPECT_EQ(ProblemListingText(ProblemRecords{}, false, 5, "No problems."), "No problems.\n");
}

// A record below the levels counts only itself as affected. Its path names the ancestors that
// found no level either, so it is empty for a record just under the last level.
ProblemRecord BelowLevels(std::string key, std::string parent, std::int64_t level, std::string path,
                          std::string context = "") {
    ProblemRecord p;
    p.kind = Kind::kBelowLevels;
    p.key = std::move(key);
    p.parentKey = std::move(parent);
    p.context = std::move(context);
    p.recordsAffected = 1;
    p.level = level;
    p.path = std::move(path);
    return p;
}

// Only the first few records below the levels are kept for a terminal; the count says how many
// there are in all.
TEST(ProblemListing, NamesTheRecordsBelowTheLevels) {
    ProblemRecords problems;
    problems.levelCount = 3;
    problems.belowLevels = {BelowLevels("F", "E", 6, "D > E", "K\x1b"),
                            BelowLevels("E", "D", 5, "D")};
    // The total is larger than the list, as when only the deepest were kept. The "1 more" expected
    // below is this 3 less the 2 lines shown, so it can't come from the size of the list.
    problems.belowLevelsTotal = 3;
    // With contexts on, an empty context is still named, which leaves two spaces before "(parent
    // D)".
    EXPECT_EQ(ProblemListingText(problems, true, 2, ""),
              "Records below the 3 levels, on no level of their own, the deepest first:\n"
              "  F in context K\\x1B (parent E): would stand on level 6, below D > E\n"
              "  E in context  (parent D): would stand on level 5, below D\n"
              "  ... and 1 more\n");
    // One level tests the singular, and the empty path must drop the ", below" part of the line.
    problems.levelCount = 1;
    problems.belowLevels = {BelowLevels("B", "A", 2, "")};
    problems.belowLevelsTotal = 1;
    EXPECT_EQ(ProblemListingText(problems, false, 5, ""),
              "Records below the 1 level, on no level of their own, the deepest first:\n"
              "  B (parent A): would stand on level 2\n");
}

// A comma, quote or line break puts a field in quotes, with inner quotes doubled and the CR LF
// inside kept as it is. Spaces at the ends and a leading "=" don't lead to quoting. The chain's
// 300 steps and the record's level 6 have no column, so neither number appears.
TEST(ProblemsCsv, OneQuotedFieldPerValueAndByteForByte) {
    ProblemRecords problems;
    problems.missingParents = {Missing("A,1", 3, "ctx \"q\"\r\nline")};
    problems.cutWalks = {Cut(Kind::kLoop, "TFA", "TFB", 2, "TFA > TFB > TFA"),
                         Cut(Kind::kLongChain, " T ", "=1+1", 1, "x", 300)};
    problems.belowLevels = {BelowLevels("F,2", "E,2", 6, "D,2 > E,2", "K1")};
    problems.belowLevelsTotal = 1;
    EXPECT_EQ(ProblemsCsvText(problems),
              "Kind,Context,Key,ParentKey,RecordsAffected,Path\r\n"
              "missing parent,\"ctx \"\"q\"\"\r\nline\",\"A,1\",,3,\r\n"
              "loop,,TFA,TFB,2,TFA > TFB > TFA\r\n"
              "long chain,, T ,=1+1,1,x\r\n"
              "below the levels,K1,\"F,2\",\"E,2\",1,\"D,2 > E,2\"\r\n");
    // The header is written even when there is nothing to list.
    EXPECT_EQ(ProblemsCsvText(ProblemRecords{}),
              "Kind,Context,Key,ParentKey,RecordsAffected,Path\r\n");
}

}  // namespace
}  // namespace levelizer
