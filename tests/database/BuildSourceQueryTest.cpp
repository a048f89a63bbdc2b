/*
 * Pins the SELECT text that BuildSourceQuery makes from the column settings and a table name, then
 * runs such statements on temporary SQLite tables to see that they read the intended columns. A
 * table of flag combinations feeds two tests: one compares the text exactly, the other opens the
 * same text through a Recordset and reads the fields by alias. The remaining tests cover how a
 * setting is split at commas, when a two-part key is refused, and how names are quoted. The
 * quoting is checked both as text and by reading a table whose names need it.
 */
#include "database/BuildSourceQuery.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "database/Recordset.h"
#include "database/TempSqliteDb.h"
#include "platform/Error.h"

namespace levelizer::database {
namespace {

using testing::TempSqliteDb;

// The three flags choose which settings Build fills in. The aliases are the result columns that
// the statement must give, so their number is also the expected field count.
struct Combination {
    bool twoPart, description, context;
    const char* statement;
    std::vector<std::string> aliases;
};

// All eight settings of the three flags. The comparison is exact, so the blanks around the commas
// of the optional columns count too. The description stands without RTRIM, unlike the keys and the
// context.
const Combination kCombinations[] = {
    {false,
     false,
     false,
     "SELECT RTRIM([Code]) AS Child1, RTRIM([ParentCode]) AS Parent1 FROM [Src]",
     {"Child1", "Parent1"}},
    {false,
     false,
     true,
     "SELECT RTRIM([Code]) AS Child1, RTRIM([ParentCode]) AS Parent1 , RTRIM([Ctx]) AS Context "
     "FROM [Src]",
     {"Child1", "Parent1", "Context"}},
    {false,
     true,
     false,
     "SELECT RTRIM([Code]) AS Child1, RTRIM([ParentCode]) AS Parent1 ,[Descr] AS AccDesc FROM "
     "[Src]",
     {"Child1", "Parent1", "AccDesc"}},
    {false,
     true,
     true,
     "SELECT RTRIM([Code]) AS Child1, RTRIM([ParentCode]) AS Parent1 ,[Descr] AS AccDesc , "
     "RTRIM([Ctx]) AS Context FROM [Src]",
     {"Child1", "Parent1", "AccDesc", "Context"}},
    {true,
     false,
     false,
     "SELECT RTRIM([Code]) AS Child1, RTRIM([Sub]) AS Child2, RTRIM([ParentCode]) AS Parent1, "
     "RTRIM([ParentSub]) AS Parent2 FROM [Src]",
     {"Child1", "Child2", "Parent1", "Parent2"}},
    {true,
     false,
     true,
     "SELECT RTRIM([Code]) AS Child1, RTRIM([Sub]) AS Child2, RTRIM([ParentCode]) AS Parent1, "
     "RTRIM([ParentSub]) AS Parent2 , RTRIM([Ctx]) AS Context FROM [Src]",
     {"Child1", "Child2", "Parent1", "Parent2", "Context"}},
    {true,
     true,
     false,
     "SELECT RTRIM([Code]) AS Child1, RTRIM([Sub]) AS Child2, RTRIM([ParentCode]) AS Parent1, "
     "RTRIM([ParentSub]) AS Parent2 ,[Descr] AS AccDesc FROM [Src]",
     {"Child1", "Child2", "Parent1", "Parent2", "AccDesc"}},
    {true,
     true,
     true,
     "SELECT RTRIM([Code]) AS Child1, RTRIM([Sub]) AS Child2, RTRIM([ParentCode]) AS Parent1, "
     "RTRIM([ParentSub]) AS Parent2 ,[Descr] AS AccDesc , RTRIM([Ctx]) AS Context FROM [Src]",
     {"Child1", "Child2", "Parent1", "Parent2", "AccDesc", "Context"}},
};

// An empty description or context setting leaves its column out. The comma in the child setting is
// what asks for a two-part key, so the parent setting must switch with it: "Code,Sub" with a lone
// "ParentCode" would throw.
std::string Build(const Combination& c) {
    return BuildSourceQuery(
        {c.twoPart ? "Code,Sub" : "Code", c.twoPart ? "ParentCode,ParentSub" : "ParentCode",
         c.description ? "Descr" : "", c.context ? "Ctx" : ""},
        "Src");
}

// On failure the flags print as three digits, so 101 means a two-part key without description but
// with context.
TEST(BuildSourceQuery, WritesEachCombinationOfFlags) {
    for (const auto& c : kCombinations)
        EXPECT_EQ(Build(c), c.statement) << c.twoPart << c.description << c.context;
}

// Every statement runs on a real table: the aliases stand in order, keys and context come
// right-trimmed and the description keeps its trailing blanks.
TEST(BuildSourceQuery, EachStatementReadsItsColumnsFromSqlite) {
    // SQLite neither pads nor cuts CHAR and VARCHAR values, so the trailing blanks are stored as
    // written here, and a missing RTRIM would show in the value read back.
    TempSqliteDb db({
        "CREATE TABLE Src (Code VARCHAR(30), Sub CHAR(5), ParentCode VARCHAR(30), "
        "ParentSub CHAR(5), Descr VARCHAR(80), Ctx VARCHAR(10))",
        "INSERT INTO Src VALUES ('A  ', 'a  ', 'P  ', 'p ', 'Desc  ', 'X  ')",
    });
    // One map serves all combinations, since an alias stands for the same column in each of them.
    // AccDesc alone keeps its blanks.
    const std::map<std::string, std::string> expected = {
        {"Child1", "A"},  {"Child2", "a"},       {"Parent1", "P"},
        {"Parent2", "p"}, {"AccDesc", "Desc  "}, {"Context", "X"},
    };
    auto cn = db.Connect();
    for (const auto& c : kCombinations) {
        SCOPED_TRACE(c.statement);
        Recordset rs;
        rs.Open(Build(c), *cn);
        ASSERT_FALSE(rs.Eof());
        // Looking up the aliases would not notice a surplus column; the count does.
        ASSERT_EQ(rs.FieldCount(), c.aliases.size());
        for (const auto& alias : c.aliases) {
            EXPECT_EQ(rs.Fields(alias).Name(), alias);
            EXPECT_EQ(rs.Fields(alias).Value().value_or("<null>"), expected.at(alias)) << alias;
        }
        rs.Close();
    }
}

TEST(BuildSourceQuery, TwoPartSettings) {
    const std::string plain = BuildSourceQuery({"A,B", "C,D"}, "T");
    EXPECT_EQ(plain,
              "SELECT RTRIM([A]) AS Child1, RTRIM([B]) AS Child2, RTRIM([C]) AS Parent1, "
              "RTRIM([D]) AS Parent2 FROM [T]");
    // A blank after the comma and a third part change nothing.
    EXPECT_EQ(BuildSourceQuery({"A, B", "C,  D "}, "T"), plain);
    // Parts after the second are dropped, and so is the empty one after a trailing comma:
    // "C,D,More," still gives C and D.
    EXPECT_EQ(BuildSourceQuery({"A,B,Extra", "C,D,More,"}, "T"), plain);
    // Without a two-part key (no comma in the child setting) a setting is one name, commas or
    // not.
    EXPECT_EQ(BuildSourceQuery({"A", "C,D", "E,F", "G,H"}, "T"),
              "SELECT RTRIM([A]) AS Child1, RTRIM([C,D]) AS Parent1 ,[E,F] AS AccDesc , "
              "RTRIM([G,H]) AS Context FROM [T]");
}

// The child setting "A,B" asks for two parent columns. One name, an empty setting and a semicolon
// in place of the comma all fail to supply the second, and the builder throws instead of writing
// half a key.
TEST(BuildSourceQuery, TwoPartKeyNeedsTwoPartsInTheParentSetting) {
    for (const char* parent : {"C", "", "C;D"}) {
        try {
            BuildSourceQuery({"A,B", parent}, "T");
            // A non-fatal failure, so that the loop still tries the remaining parent settings.
            ADD_FAILURE() << parent << " built a statement";
        } catch (const Error& error) {
            EXPECT_EQ(error.Number(), Error::kOutOfRange) << error.Text();
        }
    }
}

TEST(BuildSourceQuery, QuotesTableAndColumnNames) {
    // A closing bracket inside a name is doubled, so Co]de becomes [Co]]de]. A name already in
    // brackets is taken as quoted and its inner dot does not split it, while the bare dbo.Src
    // becomes two identifiers. Outer blanks go, inner ones stay.
    EXPECT_EQ(BuildSourceQuery({"Co]de", "[Parent.Code]", " Des c ", "[dbo].[x]"}, "dbo.Src"),
              "SELECT RTRIM([Co]]de]) AS Child1, RTRIM([Parent.Code]) AS Parent1 ,[Des c] AS "
              "AccDesc , RTRIM([dbo].[x]) AS Context FROM [dbo].[Src]");
    // Empty names are empty identifiers, which the database refuses.
    EXPECT_EQ(BuildSourceQuery({"", " "}, ""),
              "SELECT RTRIM([]) AS Child1, RTRIM([]) AS Parent1 FROM []");
}

// A schema part and names that hold brackets, quotes, dots and blanks reach the right table
// and columns; a setting written to end the statement and add one of its own stays a name.
TEST(BuildSourceQuery, OddNamesReachTheirColumnsAndNoSettingAddsStatements) {
    // In the double-quoted names of this DDL a doubled quote stands for one, so the table is
    // called we]ird.ta"ble [1] and the third column e"f.
    TempSqliteDb db({
        "CREATE TABLE \"we]ird.ta\"\"ble [1]\" (\"a]b\" VARCHAR(10), \"c[d\" CHAR(4), "
        "\"e\"\"f\" TEXT, \"g.h\" VARCHAR(5), \"i j\" VARCHAR(3))",
        "INSERT INTO \"we]ird.ta\"\"ble [1]\" VALUES ('k ', 'p ', 'd ', 'x ', 'y ')",
        "CREATE TABLE Src (Code TEXT)",
    });
    auto cn = db.Connect();
    Recordset rs;
    // The table setting is given already quoted: ]] stands for one bracket, and the final ]]] is
    // the bracket after the 1 followed by the closing one. The prefix main is SQLite's name for
    // the primary database.
    rs.Open(BuildSourceQuery({"a]b", "c[d", "e\"f", "[g.h]"}, "main.[we]]ird.ta\"ble [1]]]"), *cn);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields("Child1").Value().value_or(""), "k");
    EXPECT_EQ(rs.Fields("Parent1").Value().value_or(""), "p");
    EXPECT_EQ(rs.Fields("AccDesc").Value().value_or(""), "d ");
    EXPECT_EQ(rs.Fields("Context").Value().value_or(""), "x");
    rs.Close();

    Recordset twoPart;
    // The comma splits before the quoting, so the second child part loses its leading blank and
    // becomes [i j], and the bracketed [g.h] stays one column.
    twoPart.Open(BuildSourceQuery({"a]b, i j", "c[d,[g.h]"}, "[we]]ird.ta\"ble [1]]]"), *cn);
    ASSERT_FALSE(twoPart.Eof());
    EXPECT_EQ(twoPart.Fields("Child2").Value().value_or(""), "y");
    EXPECT_EQ(twoPart.Fields("Parent2").Value().value_or(""), "x");
    twoPart.Close();

    Recordset injected;
    // The closing bracket is doubled, so the whole setting becomes a single identifier. No table
    // has that name, and opening the query throws.
    EXPECT_THROW(injected.Open(BuildSourceQuery({"Code", "Code"}, "Src]; DROP TABLE Src; --"), *cn),
                 Error);
    cn->Close();
    // Counting Src in the schema shows that the DROP inside the name was not run.
    EXPECT_EQ(db.QueryText("SELECT count(*) FROM sqlite_schema WHERE name = 'Src'"), "1");
}

}  // namespace
}  // namespace levelizer::database
