/*
 * Runs ReadSource on small temporary SQLite tables and checks what it leaves in a RunState: field
 * types and sizes, flags, records in row order, the child index and the parent keys. It also
 * checks the outcome returned or the error raised. A test describes its source with Settings,
 * whose defaults name a table Src with one-part keys; Read converts them to RunSettings and reads
 * over a connection of its own. The last test carries the result on into balanced rows, to show
 * that what was read is enough to place each record on its levels.
 */
#include "conversion/ReadSource.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/BalancedCells.h"
#include "conversion/ParentKeys.h"
#include "conversion/RunState.h"
#include "database/TempSqliteDb.h"
#include "platform/Error.h"
#include "platform/ExpectError.h"

namespace levelizer {
namespace {

using testing::ExpectError;
using testing::ParentKeys;

using testing::TempSqliteDb;

// Cases fill this by position or by designated initializer, so the order of the members matters.
// Two column names joined by a comma, as in "Code,Sub", ask for a two-part key.
struct Settings {
    std::string table = "Src";
    std::string child = "Code";
    std::string parent = "ParentCode";
    std::string description = "";
    std::string context = "";
};

// Fills in just the settings that describe the source. The number of levels is not among them, as
// each test gives it to its RunState.
RunSettings AsRun(const Settings& settings) {
    RunSettings run;
    run.InputTable = settings.table;
    run.ChildColumn = settings.child;
    run.ParentColumn = settings.parent;
    run.DescColumn = settings.description;
    run.ContextColumn = settings.context;
    return run;
}

// The connection lasts for this one call. A test that needs two reads over the same connection
// calls ReadSource directly.
SourceOutcome Read(const TempSqliteDb& db, RunState& state, const Settings& settings = {}) {
    auto connection = db.Connect();
    return ReadSource(state, *connection, AsRun(settings));
}

// A type as the cases spell it: its code as decimal text, "" for a field that was not taken.
std::string TypeText(const FieldType& field) {
    return field.type == database::adEmpty ? "" : std::to_string(field.type);
}

// Each record as child|parent|description|context, in collection order.
std::vector<std::string> Records(const RunState& state) {
    std::vector<std::string> records;
    for (const auto& r : state.records)
        records.push_back(std::string(r->Child())
                              .append("|")
                              .append(r->Parent())
                              .append("|")
                              .append(r->Description())
                              .append("|")
                              .append(r->Context()));
    return records;
}

TEST(ReadSource, FieldInformationFollowsTheTypes) {
    // The expected codes follow from these declarations: VARCHAR gives 200, CHAR 129, NVARCHAR 202
    // and INTEGER 3. The single row is there because a table without rows would give EmptySource
    // and fail the outcome check.
    TempSqliteDb db({
        "CREATE TABLE Src (Code VARCHAR(30), Sub CHAR(4), ParentCode CHAR(30), PSub CHAR(5),"
        " Name NVARCHAR(50), Ctx VARCHAR(12), Num INTEGER, Wide NVARCHAR(20))",
        "INSERT INTO Src VALUES ('A', '1', NULL, NULL, 'n', 'k', 1, 'w')",
    });
    struct Case {
        const char* what;
        Settings settings;
        const char* child1;
        int child1Size;
        const char* parent1;
        int parent1Size;
        const char* child2;
        int child2Size;
        const char* parent2;
        int parent2Size;
        // The description has a size but no type to compare. The third case uses the column Wide
        // as parent and description at once: the parent size is 0, while the description size is
        // 20.
        int descSize;
        const char* context;
        int contextSize;
    } cases[] = {
        {"single-part, nothing else", {}, "200", 30, "129", 30, "", 0, "", 0, 0, "", 0},
        {"two-part with description and context",
         {"Src", "Code,Sub", "ParentCode,PSub", "Name", "Ctx"},
         "200",
         30,
         "129",
         30,
         "129",
         4,
         "129",
         5,
         50,
         "200",
         12},
        // Types other than 200 and 129 give no size; the description's size is taken always.
        {"other types",
         {"Src", "Num", "Wide", "Wide", "Num"},
         "3",
         0,
         "202",
         0,
         "",
         0,
         "",
         0,
         20,
         "3",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunState state(3, false);
        // A failure here leaves the whole test, not just this case, since the fields mean nothing
        // after a read that did not succeed.
        ASSERT_EQ(Read(db, state, c.settings), SourceOutcome::RowsRead);
        EXPECT_EQ(TypeText(state.fields.child1), c.child1);
        EXPECT_EQ(state.fields.child1.size, c.child1Size);
        EXPECT_EQ(TypeText(state.fields.parent1), c.parent1);
        EXPECT_EQ(state.fields.parent1.size, c.parent1Size);
        EXPECT_EQ(TypeText(state.fields.child2), c.child2);
        EXPECT_EQ(state.fields.child2.size, c.child2Size);
        EXPECT_EQ(TypeText(state.fields.parent2), c.parent2);
        EXPECT_EQ(state.fields.parent2.size, c.parent2Size);
        EXPECT_EQ(state.fields.descSize, c.descSize);
        EXPECT_EQ(TypeText(state.fields.context), c.context);
        EXPECT_EQ(state.fields.context.size, c.contextSize);
    }
}

TEST(ReadSource, FlagsFollowTheSettings) {
    TempSqliteDb db({
        "CREATE TABLE Src (Code VARCHAR(9), Sub VARCHAR(9), ParentCode VARCHAR(9), PSub "
        "VARCHAR(9))",
        "INSERT INTO Src VALUES ('A', '1', NULL, 'x')",
    });
    RunState plain(3, false);
    Read(db, plain);
    EXPECT_FALSE(plain.twoPartKey || plain.hasDescription || plain.hasContext);

    RunState all(3, false);
    // Sub and PSub double as description and context. The row gives both a value, because a null
    // in either role would end the read with an error.
    Read(db, all, {"Src", "Code,Sub", "ParentCode,PSub", "Sub", "PSub"});
    EXPECT_TRUE(all.twoPartKey && all.hasDescription && all.hasContext);
}

TEST(ReadSource, RecordsInSourceOrderWithTrimmedKeysAndUntrimmedDescriptions) {
    TempSqliteDb db({
        "CREATE TABLE Src (Code VARCHAR(10), ParentCode VARCHAR(10), Name VARCHAR(20))",
        "INSERT INTO Src VALUES ('C  ', 'B ', 'see  ')",
        "INSERT INTO Src VALUES ('A', NULL, 'top')",
        "INSERT INTO Src VALUES ('S', 'S', 'names itself')",
        "INSERT INTO Src VALUES ('B', 'A', '')",
        "INSERT INTO Src VALUES ('a,b', 'x,y', 'commas')",  // single-part keys may hold commas
    });
    RunState state(3, false);
    ASSERT_EQ(Read(db, state, {.description = "Name"}), SourceOutcome::RowsRead);
    // Five rows give four records, as S names itself. Keys lose their trailing blanks ("C  "
    // becomes "C"), while "see  " keeps both of its own. C may come before its parent B: reading
    // keeps the row order and does not sort parents first.
    EXPECT_EQ(Records(state),
              (std::vector<std::string>{"C|B|see  |", "A||top|", "B|A||", "a,b|x,y|commas|"}));
    // The self row gives no record, but its parent and the empty parent count as parents.
    EXPECT_EQ(ParentKeys(state), (std::set<std::string>{"B", "", "S", "A", "x,y"}));
    // Without a context column the index key is the child key alone. The count of 4 shows that S,
    // which gave no record, is not in the index either.
    ASSERT_EQ(state.childIndex.size(), 4u);
    for (const auto& record : state.records)
        EXPECT_EQ(state.childIndex.at(record->Child()), record);
}

// The filler is as long as the parent field's recorded size: three underscores for VARCHAR(3),
// four for CHAR(4). A type that records size 0, such as NVARCHAR, therefore has none, and '___'
// stays an ordinary key there.
TEST(ReadSource, UnderscoreFillerMeansNoParent) {
    struct Case {
        const char* parentType;
        const char* parentValue;
        const char* parentKey;
    } cases[] = {
        {"VARCHAR(3)", "'___'", ""},      // exactly the filler
        {"VARCHAR(3)", "NULL", ""},       //
        {"VARCHAR(3)", "'__'", "__"},     // fewer underscores stay a key
        {"CHAR(4)", "'____'", ""},        //
        {"CHAR(4)", "'___'", "___"},      //
        {"NVARCHAR(3)", "'___'", "___"},  // no size, so no filler: only empty means none
        {"NVARCHAR(3)", "''", ""},        //
        {"INTEGER", "NULL", ""},          //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.parentType) + " " + c.parentValue);
        // The declared type is part of the case, so each case needs a table of its own.
        TempSqliteDb db({
            "CREATE TABLE Src (Code VARCHAR(9), ParentCode " + std::string(c.parentType) + ")",
            "INSERT INTO Src VALUES ('A', " + std::string(c.parentValue) + ")",
        });
        RunState state(3, false);
        Read(db, state);
        // Item counts from 1, so the record must be known to exist before its parent is looked at.
        ASSERT_EQ(state.records.Count(), 1);
        EXPECT_EQ(state.records.Item(1)->Parent(), c.parentKey);
    }
}

TEST(ReadSource, TwoPartKeys) {
    TempSqliteDb db({
        "CREATE TABLE Src (Code VARCHAR(9), Sub VARCHAR(9), PCode VARCHAR(3), PSub CHAR(2))",
        "INSERT INTO Src VALUES ('A', '1', NULL, 'Q')",   // no first parent part: names no parent
        "INSERT INTO Src VALUES ('B', NULL, 'A', '1')",   // a null part is empty
        "INSERT INTO Src VALUES ('C', '3', '___', '')",   // filler of the first part's size
        "INSERT INTO Src VALUES (NULL, '4', 'B', NULL)",  //
        "INSERT INTO Src VALUES ('A', '2', 'A', '2')",    // names itself: no record
    });
    RunState state(3, false);
    ASSERT_EQ(Read(db, state, {"Src", "Code,Sub", "PCode,PSub"}), SourceOutcome::RowsRead);
    // The two parts are joined by a comma even when one is empty: NULL with 'Q' gives ",Q", 'B'
    // with NULL gives "B,", and the filler with an empty second part gives "," alone. A comma
    // inside a part would make such a key ambiguous, and the error cases below expect it to be
    // refused.
    EXPECT_EQ(Records(state),
              (std::vector<std::string>{"A,1|,Q||", "B,|A,1||", "C,3|,||", ",4|B,||"}));
    // A parent key is noted for each row, including the last one, which names itself: "A,2" is
    // here though it has no record.
    EXPECT_EQ(ParentKeys(state), (std::set<std::string>{",Q", "A,1", ",", "B,", "A,2"}));
}

TEST(ReadSource, ContextsSeparateNodes) {
    TempSqliteDb db({
        "CREATE TABLE Src (Code VARCHAR(9), ParentCode VARCHAR(9), Ctx VARCHAR(9))",
        "INSERT INTO Src VALUES ('A', NULL, 'K1 ')", "INSERT INTO Src VALUES ('A', NULL, 'K2')",
        "INSERT INTO Src VALUES ('B', 'A', 'K1')",
        "INSERT INTO Src VALUES ('', 'A', 'K2')",  // an empty key is a key under a context
    });
    RunState state(3, false);
    ASSERT_EQ(Read(db, state, {.context = "Ctx"}), SourceOutcome::RowsRead);
    // A appears twice without being a duplicate, because the contexts differ. The context is
    // trimmed like a key, so 'K1 ' and 'K1' are one context.
    EXPECT_EQ(Records(state), (std::vector<std::string>{"A|||K1", "A|||K2", "B|A||K1", "|A||K2"}));
    // Under a context the index key is the context, "\r\n" and the child key, so equal child keys
    // in different contexts stay apart.
    EXPECT_TRUE(state.childIndex.contains("K1\r\nA"));
    EXPECT_TRUE(state.childIndex.contains("K2\r\n"));
    // A row without a parent adds its context with an empty key, here "K1\r\n" and "K2\r\n". The
    // second is the same text as the index key of the record whose child key is empty.
    EXPECT_EQ(ParentKeys(state), (std::set<std::string>{"K1\r\n", "K2\r\n", "K1\r\nA", "K2\r\nA"}));
}

TEST(ReadSource, EmptySourceReadsNothing) {
    TempSqliteDb db({"CREATE TABLE Src (Code VARCHAR(9), ParentCode VARCHAR(9))"});
    RunState state(3, false);
    // Held for the whole test, unlike the connection in Read, so that the second read below runs
    // over the one that has just met an empty table.
    auto connection = db.Connect();
    EXPECT_EQ(ReadSource(state, *connection, AsRun({})), SourceOutcome::EmptySource);
    EXPECT_EQ(state.records.Count(), 0);
    EXPECT_TRUE(ParentKeys(state).empty());
    // The reader is closed: the same connection can write to the table and read it again.
    db.Exec("INSERT INTO Src VALUES ('A', NULL)");
    // The same state can be used again because the empty read left no records or parent keys in
    // it.
    EXPECT_EQ(ReadSource(state, *connection, AsRun({})), SourceOutcome::RowsRead);
}

// Each case expects one error number and certain texts in its message. Keys are compared without
// regard to case, also beyond ASCII ('Émile' and 'éMILE') and in the context ('Ctx' and 'CTX').
// Where two rows in a case are bad, the earlier one decides: a duplicate in row 2 wins over a null
// child in row 3, and the other way round.
TEST(ReadSource, ErrorsThatEndTheRun) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;  // values of (Code, Sub, ParentCode, PSub, Name, Ctx)
        Settings settings;
        ErrorNumber number;
        // For a duplicate this is the spelling of the later row, the one that could not be
        // entered: 'éMILE' and not 'Émile'.
        std::vector<std::string> named;  // texts the message must hold
    } cases[] = {
        {"duplicate child key, case ignored",
         {"'Émile', NULL, NULL, NULL, '', ''", "'éMILE', NULL, 'X', NULL, '', ''"},
         {},
         Error::kDuplicateKey,
         {"'éMILE'"}},
        {"duplicate child key under one context",
         {"'A', NULL, NULL, NULL, '', 'Ctx'", "'a', NULL, NULL, NULL, '', 'CTX'"},
         {.context = "Ctx"},
         Error::kDuplicateKey,
         {"'a'", "'CTX'"}},
        {"empty child key with a parent",
         {"'', NULL, 'Papa', NULL, '', ''"},
         {},
         Error::kInvalidArgument,
         {"'Papa'"}},
        {"comma in a two-part child part",
         {"'A,x', '1', 'P', '2', '', ''"},
         {"Src", "Code,Sub", "ParentCode,PSub"},
         Error::kInvalidArgument,
         {"'A,x'", "'1'", "'P'", "'2'", "comma"}},
        {"comma in a two-part parent part",
         {"'A', '1', 'P', ',', '', ''"},
         {"Src", "Code,Sub", "ParentCode,PSub"},
         Error::kInvalidArgument,
         {"','", "comma"}},
        {"two-part child with one-part parent",
         {"'A', '1', 'P', '2', '', ''"},
         {"Src", "Code,Sub", "ParentCode"},
         Error::kOutOfRange,
         {}},
        {"null child",
         {"'A', NULL, NULL, NULL, '', ''", "NULL, NULL, 'A', NULL, '', ''"},
         {},
         Error::kInvalidUseOfNull,
         {"Child1", "'Code'", "'Src'"}},
        // Rows are entered a few rows behind the reading; the first failure in row order still
        // ends the run, whether it comes from entering a row or from reading one.
        {"duplicate child key right before a null child",
         {"'A', NULL, NULL, NULL, '', ''", "'a', NULL, NULL, NULL, '', ''",
          "NULL, NULL, 'A', NULL, '', ''"},
         {},
         Error::kDuplicateKey,
         {"'a'"}},
        {"null child right before a duplicate child key",
         {"'A', NULL, NULL, NULL, '', ''", "NULL, NULL, 'A', NULL, '', ''",
          "'a', NULL, NULL, NULL, '', ''"},
         {},
         Error::kInvalidUseOfNull,
         {"Child1"}},
        {"empty child key right before a null child",
         {"'A', NULL, NULL, NULL, '', ''", "'', NULL, 'Papa', NULL, '', ''",
          "NULL, NULL, 'A', NULL, '', ''"},
         {},
         Error::kInvalidArgument,
         {"'Papa'"}},
        {"null description",
         {"'A', NULL, NULL, NULL, NULL, ''"},
         {.description = "Name"},
         Error::kInvalidUseOfNull,
         {"AccDesc", "'Name'"}},
        {"null context",
         {"'A', NULL, NULL, NULL, '', NULL"},
         {.context = "Ctx"},
         Error::kInvalidUseOfNull,
         {"Context", "'Ctx'"}},
        {"size above 32767",
         {"'A', NULL, NULL, NULL, '', ''"},
         {.description = "Huge"},
         Error::kOverflow,
         {"AccDesc", "'Huge'", "40000"}},
        {"size above 32767 of a key",
         {"'A', NULL, NULL, NULL, '', ''"},
         {.parent = "Huge"},
         Error::kOverflow,
         {"Parent1", "40000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempSqliteDb db(
            {"CREATE TABLE Src (Code VARCHAR(9), Sub VARCHAR(9), ParentCode VARCHAR(9),"
             " PSub VARCHAR(9), Name VARCHAR(9), Ctx VARCHAR(9), Huge VARCHAR(40000))"});
        // Huge is not in the column list, so it is null in each row. The case that takes it as
        // description still expects an overflow and not a null error, so the declared size of
        // 40000 has to be checked before the value is.
        for (const auto& row : c.rows)
            db.Exec("INSERT INTO Src (Code, Sub, ParentCode, PSub, Name, Ctx) VALUES (" + row +
                    ")");
        RunState state(3, false);
        // Each case starts from an empty state, so the error can come only from its own rows.
        // ExpectError hands back the message, which is then searched for the texts.
        const std::string error = ExpectError(c.number, [&] { Read(db, state, c.settings); });
        for (const auto& text : c.named)
            EXPECT_NE(error.find(text), std::string::npos) << "'" << text << "' not in: " << error;
    }
}

TEST(ReadSource, ReadHierarchyBalancesAsTheWorkedExample) {
    // The parent column is nine characters wide, so the nine underscores are exactly the filler
    // and A becomes a top record. D names X, which has no row of its own.
    TempSqliteDb db({
        "CREATE TABLE Src (Code VARCHAR(9), ParentCode VARCHAR(9))",
        "INSERT INTO Src VALUES ('A', '_________'), ('B', 'A'), ('C', 'B'), ('D', 'X')",
    });
    RunState state(4, false);
    ASSERT_EQ(Read(db, state), SourceOutcome::RowsRead);
    std::vector<std::string> rows;
    testing::BalancedCells cells(state);
    for (const auto& record : state.records) {
        std::string row = cells.Balance(*record) ? "yes" : "no";
        // Cells count from 1 and come three to a level. For level 2 this prints cell 4, the key,
        // and cell 6, the mark, in brackets; the cell between them is left out.
        for (int n = 1; n <= 4; ++n) row += " " + cells[3 * n - 2] + "[" + cells[3 * n] + "]";
        rows.push_back(row);
    }
    // Levels past a record's own repeat its key. C sits on level 3 and D on level 2 below the
    // missing X; for both, "?" starts on the very next level. A and B, which have children, get
    // one more level marked with a blank first, so A shows "?" from level 3 and B from level 4.
    // The "yes" falls on C and D, which no row names as parent.
    EXPECT_EQ(rows,
              (std::vector<std::string>{"no A[ ] A[ ] A[?] A[?]", "no A[ ] B[ ] B[ ] B[?]",
                                        "yes A[ ] B[ ] C[ ] C[?]", "yes X[ ] D[ ] D[?] D[?]"}));
}

}  // namespace
}  // namespace levelizer
