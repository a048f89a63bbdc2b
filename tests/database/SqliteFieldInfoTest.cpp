/*
 * Checks what a Recordset over SQLite reports about its fields and how it hands out their values.
 * Column types and sizes come from the declarations in CREATE TABLE, also where the column is
 * wrapped in RTRIM as the source query does it; expressions without a declaration go by the values
 * of the first row. The declaration tests use empty tables, so no stored value can supply the
 * answer. The last test walks the rows, tells NULL from empty text, and covers the ends of a
 * result and the loss of its connection.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/BuildSourceQuery.h"
#include "database/DataType.h"
#include "database/Recordset.h"
#include "database/TempSqliteDb.h"
#include "platform/Error.h"

namespace levelizer::database {
namespace {

using testing::TempSqliteDb;

// A declared column type with the type code and the defined size that a field must report for it.
// Size 0 means that no length is reported.
struct Declared {
    const char* declaration;
    int type;
    long size;
};

// Letter case and a blank before the parenthesis do not matter. A length counts for text and
// binary types, while the precision in DECIMAL(10,2) is not a size. In the last rows a part of the
// name decides: INTEGRAL contains INT and TEXTUAL contains TEXT, but STRING contains none of
// SQLite's keywords and so ends up numeric.
const Declared kDeclared[] = {
    {"VARCHAR(30)", adVarChar, 30},
    {"varchar (12)", adVarChar, 12},
    {"CHARACTER VARYING(7)", adVarChar, 7},
    {"VARCHAR", adVarChar, 0},
    {"VARCHAR(40000)", adVarChar, 40000},  // above 32767: the run's own rule decides
    {"CHAR(10)", adChar, 10},
    {"NVARCHAR(40)", adVarWChar, 40},
    {"NCHAR(5)", adWChar, 5},
    {"TEXT", adLongVarChar, 0},
    {"NTEXT", adLongVarWChar, 0},
    {"INTEGER", adInteger, 0},
    {"INT", adInteger, 0},
    {"SMALLINT", adSmallInt, 0},
    {"BIGINT", adBigInt, 0},
    {"TINYINT", adUnsignedTinyInt, 0},
    {"BIT", adBoolean, 0},
    {"BOOLEAN", adBoolean, 0},
    {"REAL", adDouble, 0},
    {"FLOAT", adDouble, 0},
    {"DOUBLE PRECISION", adDouble, 0},
    {"DECIMAL(10,2)", adNumeric, 0},
    {"NUMERIC", adNumeric, 0},
    {"MONEY", adCurrency, 0},
    {"DATE", adDBDate, 0},
    {"TIME", adDBTime, 0},
    {"DATETIME", adDBTimeStamp, 0},
    {"TIMESTAMP", adDBTimeStamp, 0},
    {"UNIQUEIDENTIFIER", adGUID, 0},
    {"BINARY(8)", adBinary, 8},
    {"VARBINARY(16)", adVarBinary, 16},
    {"BLOB", adLongVarBinary, 0},
    // Names of no known type go by SQLite's affinity rules.
    {"UNSIGNED MEDIUM INTEGRAL", adInteger, 0},
    {"VARYING TEXTUAL(20)", adVarChar, 20},
    {"STRING", adNumeric, 0},
};

// Each column once bare and once wrapped in RTRIM as the source query wraps it, with and
// without a table alias: all three report the column's own type and size.
TEST(SqliteFieldInfo, FromDeclaredTypeAlsoThroughRtrim) {
    // One table holds a column for each declaration, named by its index, so a single query covers
    // the whole list.
    std::string create = "CREATE TABLE T (";
    std::string select = "SELECT ";
    for (std::size_t i = 0; i < std::size(kDeclared); ++i) {
        const std::string n = std::to_string(i);
        create += (i ? ", [c" : "[c") + n + "] " + kDeclared[i].declaration;
        // For index 0 this adds [c0] AS b0, RTRIM([c0]) AS w0 and rtrim ( t.[c0] ) AS t0. The last
        // form differs in case, blanks and the table alias, so recognising the wrapper cannot rest
        // on one exact spelling.
        select += (i ? ", [c" : "[c") + n + "] AS b" + n + ", RTRIM([c" + n + "]) AS w" + n +
                  ", rtrim ( t.[c" + n + "] ) AS t" + n;
    }
    TempSqliteDb db({create + ")"});
    auto cn = db.Connect();
    Recordset rs;
    rs.Open(select + " FROM [T] AS t", *cn);
    // There is no row to judge by, so the types below can come from the declarations alone.
    EXPECT_TRUE(rs.Eof());
    for (std::size_t i = 0; i < std::size(kDeclared); ++i) {
        const auto& d = kDeclared[i];
        for (const char* prefix : {"b", "w", "t"}) {
            const Field field = rs.Fields(prefix + std::to_string(i));
            EXPECT_EQ(field.Type(), d.type) << d.declaration << " as " << field.Name();
            EXPECT_EQ(field.DefinedSize(), d.size) << d.declaration << " as " << field.Name();
        }
    }
}

// The source query itself: each alias reports what its bare column does.
TEST(SqliteFieldInfo, SourceQueryFieldsMatchTheirColumns) {
    // Sub and ParentSub are numeric on purpose: RTRIM yields text in SQLite, yet their aliases
    // must still report the integer types of the columns.
    TempSqliteDb db(
        {"CREATE TABLE Src (Code CHAR(12), Sub INTEGER, Parent VARCHAR(30), "
         "ParentSub SMALLINT, Descr NVARCHAR(50), Ctx CHAR(3))"});
    auto cn = db.Connect();
    Recordset rs;
    rs.Open(BuildSourceQuery({"Code,Sub", "Parent,ParentSub", "Descr", "Ctx"}, "Src"), *cn);
    const struct {
        const char* alias;
        int type;
        long size;
    } expected[] = {
        {"Child1", adChar, 12},     {"Child2", adInteger, 0},    {"Parent1", adVarChar, 30},
        {"Parent2", adSmallInt, 0}, {"AccDesc", adVarWChar, 50}, {"Context", adChar, 3},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(rs.Fields(e.alias).Type(), e.type) << e.alias;
        EXPECT_EQ(rs.Fields(e.alias).DefinedSize(), e.size) << e.alias;
    }
}

// Expressions over no single column have no declaration: the first row's values decide
// between text, integer, floating point and binary, with no defined size.
TEST(SqliteFieldInfo, ExpressionsTakeTheKindOfTheirFirstValue) {
    // Column b is declared without a type, so even a plain reference to it has to go by its value,
    // here the integer 7.
    TempSqliteDb db(
        {"CREATE TABLE T (a VARCHAR(5), b, n INTEGER)", "INSERT INTO T VALUES ('x', 7, 2)"});
    auto cn = db.Connect();
    Recordset rs;
    // With the row ('x', 7, 2), sum is the integer 3 and ratio the floating-point 0.5. NULL tells
    // nothing and is reported as long text. RTRIM around a concatenation wraps no single column,
    // so the 5 of VARCHAR(5) does not carry over.
    rs.Open(
        "SELECT [a] || 'y' AS joined, [n] + 1 AS sum, [n] / 4.0 AS ratio, [b] AS untyped, "
        "x'00' AS bytes, NULL AS absent, RTRIM([a] || 'z') AS trimmed FROM [T]",
        *cn);
    const struct {
        const char* name;
        int type;
    } expected[] = {
        {"joined", adLongVarChar},  {"sum", adInteger},         {"ratio", adDouble},
        {"untyped", adInteger},     {"bytes", adLongVarBinary}, {"absent", adLongVarChar},
        {"trimmed", adLongVarChar},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(rs.Fields(e.name).Type(), e.type) << e.name;
        EXPECT_EQ(rs.Fields(e.name).DefinedSize(), 0) << e.name;
    }
    // Asking for the types has not moved past the first row: its value 2 + 1 can still be read.
    EXPECT_EQ(rs.Fields("sum").Value().value_or(""), "3");
}

TEST(SqliteReader, ValuesAsTextNullApartFromEmpty) {
    // The REAL column turns the integer -2 into a floating-point value, which is why it reads back
    // as -2.0.
    TempSqliteDb db({"CREATE TABLE T (k INTEGER, v VARCHAR(10), r REAL)",
                     "INSERT INTO T VALUES (1, 'one  ', 1.5)", "INSERT INTO T VALUES (2, '', NULL)",
                     "INSERT INTO T VALUES (3, NULL, -2)"});
    auto cn = db.Connect();
    Recordset rs;
    rs.Open("SELECT [k], [v], [r] FROM [T] ORDER BY [k]", *cn);
    ASSERT_FALSE(rs.Bof());
    rs.MoveFirst();
    std::vector<std::string> seen;
    for (; !rs.Eof(); rs.MoveNext()) {
        // The quotes make trailing blanks visible and set an empty string, '', apart from null.
        auto text = [&](const char* name) {
            const auto value = rs.Fields(name).Value();
            return value ? "'" + std::string(*value) + "'" : std::string("null");
        };
        // The upper-case K finds the column k, since field names are matched without regard to
        // case.
        seen.push_back(text("K") + " " + text("v") + " " + text("r"));
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{"'1' 'one  ' '1.5'", "'2' '' null", "'3' null '-2.0'"}));
    // The loop has left the recordset at its end, and a further move is an error, not a silent
    // no-op.
    EXPECT_THROW(rs.MoveNext(), Error);
    rs.Close();

    Recordset empty;
    empty.Open("SELECT [k] FROM [T] WHERE [k] > 5", *cn);
    // On a result without rows both ends hold at once, whereas Bof was false above with a row to
    // read.
    EXPECT_TRUE(empty.Bof());
    EXPECT_TRUE(empty.Eof());

    // A reader whose connection has gone cannot go on, and says so.
    Recordset orphan;
    // The recordset is opened while the connection is still alive and is left open when it closes.
    // Reading the current row and moving on must then both throw.
    orphan.Open("SELECT [k] FROM [T]", *cn);
    cn->Close();
    EXPECT_THROW(orphan.Fields("k").Value(), Error);
    EXPECT_THROW(orphan.MoveNext(), Error);
}

}  // namespace
}  // namespace levelizer::database
