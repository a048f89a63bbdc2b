/*
 * Checks how SQL written with bracketed names reaches SQLite, both as rewritten text and by
 * running it. The table-driven tests compare the text functions' results with exact strings, since
 * blanks, comments and letter case outside the changed spots have to survive. The other tests go
 * through Connection, Command and Recordset on a throw-away database, whose setup statements run
 * directly in SQLite and so must already use its own quoting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/BracketNames.h"
#include "database/Command.h"
#include "database/QuoteName.h"
#include "database/Recordset.h"
#include "database/TempSqliteDb.h"
#include "database/WrappedColumns.h"
#include "platform/Error.h"

namespace levelizer::database {
namespace {

using testing::TempSqliteDb;

TEST(BracketNames, BecomeDoubleQuotedNames) {
    // Inside brackets a doubled ] stands for one ], and inside the result a " has to be doubled:
    // [a]]b] becomes "a]b", while [a"b] becomes "a""b". A [ within a name needs no escape.
    struct Case {
        const char* sqlServer;
        const char* sqlite;
    } cases[] = {
        {"SELECT [a] FROM [t]", "SELECT \"a\" FROM \"t\""},
        {"[a]]b]", "\"a]b\""},
        {"[a]]]", "\"a]\""},
        {"[]]]", "\"]\""},
        {"[a\"b]", "\"a\"\"b\""},
        {"[a[b]", "\"a[b\""},
        {"[dbo].[a.b]", "\"dbo\".\"a.b\""},
        {"[ a b ]", "\" a b \""},
        {"[]", "\"\""},
        {"RTRIM([Code]) AS Child1, ?", "RTRIM(\"Code\") AS Child1, ?"},
        // Strings, double-quoted names and comments keep their text.
        {"'[x]' [y]", "'[x]' \"y\""},
        {"'it''s [x]' [y]", "'it''s [x]' \"y\""},
        {"\"[x]\" [y]", "\"[x]\" \"y\""},
        {"-- [x] it's\n[y]", "-- [x] it's\n\"y\""},
        {"/* [x] */[y]", "/* [x] */\"y\""},
        // An unterminated name is left for SQLite to refuse.
        {"SELECT [a", "SELECT [a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslateBracketNames(c.sqlServer), c.sqlite) << c.sqlServer;
}

// Names with every character that matters to quoting, surrounding blanks included (written
// in brackets directly, as QuoteName would trim them): read and written through the facade.
TEST(BracketNames, ReachEveryOddNameExactly) {
    // The names must stay distinct, because each one is a column of the same table and is later
    // looked up by name.
    const std::vector<std::string> names = {
        "]", "[", "\"", "]]", "[]", "a].[b", " x ", ".", "\"]\"", "'", "a'b", "a b.c", "]'[",
    };
    // Builds the name as SQLite itself reads it, independently of the translation under test, so
    // an error there cannot cancel itself out.
    auto sqliteQuoted = [](const std::string& name) {
        std::string out = "\"";
        for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
        return out + "\"";
    };
    // The bracket form doubles only ], so the table name below becomes [t]]a.b"le [x]]].
    auto bracketed = [](const std::string& name) {
        std::string out = "[";
        for (char c : name) out += c == ']' ? std::string("]]") : std::string(1, c);
        return out + "]";
    };
    const std::string table = "t]a.b\"le [x]";
    std::string create = "CREATE TABLE " + sqliteQuoted(table) + " (";
    std::string columns, markers;
    for (std::size_t i = 0; i < names.size(); ++i) {
        create += (i ? ", " : "") + sqliteQuoted(names[i]) + " VARCHAR(20)";
        columns += (i ? ", " : "") + bracketed(names[i]);
        markers += i ? ", ?" : "?";
    }
    // The closing parenthesis is added only here, after the loop has appended the last column.
    TempSqliteDb db({create + ")"});
    auto cn = db.Connect();

    Command insert;
    insert.SetActiveConnection(*cn);
    insert.CommandText =
        "INSERT INTO " + bracketed(table) + " (" + columns + ") VALUES (" + markers + ")";
    // The statement has only ? markers, so parameters must be appended in the order of the column
    // list. Each value carries its index, such as v3 for the name ]], which makes a swapped column
    // show up.
    for (std::size_t i = 0; i < names.size(); ++i) {
        insert.Parameters().Append(Command::CreateParameter(names[i], adVarChar, 20));
        insert.Parameters().Item(i).Value = "v" + std::to_string(i);
    }
    insert.Execute();

    Recordset rs;
    rs.Open("SELECT " + columns + " FROM " + bracketed(table), *cn);
    // Stops the test here when no row came back, as the field checks below need a current row.
    ASSERT_FALSE(rs.Eof());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Field field = rs.Fields(names[i]);
        EXPECT_EQ(field.Name(), names[i]);
        EXPECT_EQ(field.Value().value_or(""), "v" + std::to_string(i)) << names[i];
        // The 20 comes from the VARCHAR(20) declaration, so the size must be found for each odd
        // name too.
        EXPECT_EQ(field.DefinedSize(), 20) << names[i];
    }
}

// The probe that finds the column inside a function: only items of that one shape change.
TEST(WrappedColumns, ProbeHasTheBareColumns) {
    // The columns member is the number of columns the statement returns, not of items in its list:
    // with * and RTRIM(a) it is 3 for two items, and no probe is given.
    struct Case {
        const char* statement;
        std::size_t columns;
        const char* probe;  // nullptr: no probe
    } cases[] = {
        {"SELECT RTRIM(\"a\") AS Child1, \"b\" AS x FROM \"t\"", 2,
         "SELECT \"a\" AS Child1, \"b\" AS x FROM \"t\""},
        {"select upper( t.a ) y, ltrim(main.t.\"b\") FROM t", 2,
         "select t.a y, main.t.\"b\" FROM t"},
        {"SELECT RTRIM(a || b) AS c FROM t", 1, nullptr},
        {"SELECT RTRIM(a, 'x') AS c FROM t", 1, nullptr},
        {"SELECT SUBSTR(a) AS c FROM t", 1, nullptr},
        {"SELECT *, RTRIM(a) FROM t", 3, nullptr},
        {"SELECT RTRIM(a)", 1, nullptr},
        {"SELECT (SELECT RTRIM(a) FROM u) AS c, RTRIM(b) d FROM t", 2,
         "SELECT (SELECT RTRIM(a) FROM u) AS c, b d FROM t"},
        {"SELECT 'RTRIM(a)' AS c, RTRIM(b) /* RTRIM(c) */ FROM t", 2,
         "SELECT 'RTRIM(a)' AS c, b /* RTRIM(c) */ FROM t"},
    };
    for (const auto& c : cases) {
        const auto probe = UnwrapColumnFunctions(c.statement, c.columns);
        // A failure message is evaluated only when its check fails, so *probe is read only if
        // there is an unexpected probe.
        if (c.probe)
            EXPECT_EQ(probe.value_or("<none>"), c.probe) << c.statement;
        else
            EXPECT_FALSE(probe) << c.statement << " gave " << *probe;
    }
    // The form for a database without RTRIM of a number: the column cast to text inside.
    EXPECT_EQ(
        CastWrappedColumnsToText("SELECT RTRIM([a]) AS Child1, [b] AS x, ltrim(t.c) FROM t")
            .value_or("<none>"),
        "SELECT RTRIM(CAST([a] AS TEXT)) AS Child1, [b] AS x, ltrim(CAST(t.c AS TEXT)) FROM t");
    // With no wrapped column there is nothing to cast, and the result is empty rather than the
    // unchanged statement.
    EXPECT_FALSE(CastWrappedColumnsToText("SELECT [a] FROM t"));
    // The form that names every column by itself: functions and aliases gone, other items kept.
    EXPECT_EQ(BareColumnReferences("SELECT RTRIM([a]) AS Child1, [b] AS x, s.t.c, 1 AS k, "
                                   "upper(d) e FROM t",
                                   5)
                  .value_or("<none>"),
              "SELECT [a], [b], s.t.c, 1 AS k, d FROM t");
    // Neither item is a column reference, so there is no form to give.
    EXPECT_FALSE(BareColumnReferences("SELECT 1, count(*) FROM t", 2));
    // Two items cannot account for three columns, so the positions would not match.
    EXPECT_FALSE(BareColumnReferences("SELECT [a], [b] FROM t", 3));
}

TEST(SqliteStatements, OnlyOneStatementIsAccepted) {
    TempSqliteDb db({"CREATE TABLE T (a INTEGER)", "INSERT INTO T VALUES (1)"});
    auto cn = db.Connect();
    Recordset rs;
    // The second statement makes the whole text fail, even though the first one is valid alone.
    EXPECT_THROW(rs.Open("SELECT [a] FROM [T]; DELETE FROM [T]", *cn), Error);
    Recordset withTail;
    // A trailing semicolon and comment do not count as a second statement.
    withTail.Open("SELECT [a] FROM [T]; -- done", *cn);
    EXPECT_FALSE(withTail.Eof());
    withTail.Close();
    // QueryText reads over its own connection, so this one is closed first to commit anything it
    // wrote. The count of 1 then shows that the DELETE never ran.
    cn->Close();
    EXPECT_EQ(db.QueryText("SELECT count(*) FROM T"), "1");
}

}  // namespace
}  // namespace levelizer::database
