// The ODBC backend for real: unixODBC with the SQLite ODBC driver, through the facade.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <regex>
#include <string>

#include "database/Command.h"
#include "database/Connection.h"
#include "database/Recordset.h"
#include "database/TempSqliteDb.h"
#include "database/odbc/OdbcTestEnvironment.h"
#include "platform/Error.h"
#include "platform/ExpectError.h"

namespace levelizer::database {
namespace {

using testing::ExpectError;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::TempSqliteDb;
using Row = TempSqliteDb::Row;

constexpr const char* kSqlState = R"(\[[0-9A-Z]{5}\] )";

// GoogleTest's own regular expressions are only the simple ones on Windows; std::regex reads
// the pattern alike everywhere.
MATCHER_P(ContainsRegex, pattern, "contains a match of " + std::string(pattern)) {
    return std::regex_search(std::string(arg), std::regex(std::string(pattern)));
}

std::unique_ptr<Connection> OpenOdbc(const std::string& connectionString,
                                     const std::string& database = "") {
    auto cn = std::make_unique<Connection>();
    cn->Open({.server = "odbc:" + connectionString, .database = database});
    return cn;
}

std::string DriverFor(const TempSqliteDb& db) {
    // NoCreat: a mistyped path fails instead of making an empty database.
    return std::string("Driver={") + testing::kSqliteDriver + "};NoCreat=1;Database=" + db.Path() +
           ";";
}

TEST(OdbcSqlite, ReadsRowsWithFieldInformationAndNulls) {
    TempSqliteDb db({
        "CREATE TABLE Src (Code VARCHAR(30), Fixed CHAR(10), Wide NVARCHAR(20), Note TEXT,"
        " Num INTEGER, Big BIGINT, Stamp DATETIME)",
        "INSERT INTO Src VALUES ('A', 'f', 'Zürich – 東京 🌲', 'long text', 7, 9000000000,"
        " '2024-05-06 07:08:09')",
        "INSERT INTO Src VALUES ('B', NULL, NULL, NULL, NULL, NULL, NULL)",
    });
    auto cn = OpenOdbc(DriverFor(db));
    Recordset rs;
    rs.Open(
        "SELECT Code, Fixed, Wide, Note, Num, Big, Stamp, RTRIM(Code) AS Child1 FROM Src "
        "ORDER BY Code",
        *cn);
    ASSERT_FALSE(rs.Bof());
    ASSERT_FALSE(rs.Eof());

    // The SQLite driver describes every declared character type as SQL_VARCHAR with its length,
    // and an expression column as SQL_VARCHAR(255); the fields are typed as declared, as the
    // SQLite backend types them, and the trimmed column as the column inside RTRIM.
    struct Case {
        const char* field;
        int type;
        long size;
        const char* first;
    } cases[] = {
        {"Code", adVarChar, 30, "A"},
        {"Fixed", adChar, 10, "f"},
        {"Wide", adVarWChar, 20, "Zürich – 東京 🌲"},
        {"Note", adLongVarChar, 0, "long text"},
        {"Num", adInteger, 4, "7"},
        {"Big", adBigInt, 8, "9000000000"},
        {"Stamp", adDBTimeStamp, 16, "2024-05-06 07:08:09"},
        {"Child1", adVarChar, 30, "A"},
    };
    for (const auto& c : cases) {
        Field field = rs.Fields(c.field);
        EXPECT_EQ(field.Type(), c.type) << c.field;
        EXPECT_EQ(field.DefinedSize(), c.size) << c.field;
        EXPECT_EQ(field.Value(), std::optional<std::string_view>(c.first)) << c.field;
    }
    EXPECT_EQ(rs.Fields("child1").Name(), "Child1");  // found without regard to letter case

    rs.MoveNext();
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields("Code").Value(), std::optional<std::string_view>("B"));
    for (const char* field : {"Fixed", "Wide", "Note", "Num", "Big", "Stamp"})
        EXPECT_TRUE(rs.Fields(field).IsNull()) << field;
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
}

// Past 255 characters the SQLite driver describes a character column as a long one: the
// declared length comes from the catalog then, of the very column a result column shows (not
// of one that happens to be named like its alias, nor of a table whose name matches the first
// one's as a pattern), and a declaration without a length has none, as on SQLite itself.
TEST(OdbcSqlite, CharacterColumnsOfEveryWidthHaveTheirDeclaredLength) {
    TempSqliteDb db(
        {"CREATE TABLE \"Lv_1\" (Code VARCHAR(256), Alias VARCHAR(9), Wide NCHAR(1000),"
         " Open VARCHAR, Name VARCHAR(40000))",
         "CREATE TABLE LvX1 (Code VARCHAR(7), Wide NCHAR(8))",
         "INSERT INTO \"Lv_1\" VALUES ('A', 'b', 'c', 'd', 'e')"});
    auto cn = OpenOdbc(DriverFor(db));
    Recordset rs;
    rs.Open(
        "SELECT RTRIM([Code]) AS Alias, [Wide] AS W, RTRIM([Open]) AS O, [Name] AS N "
        "FROM [Lv_1]",
        *cn);
    struct Case {
        const char* field;
        int type;
        long size;
    } cases[] = {{"Alias", adVarChar, 256},
                 {"W", adWChar, 1000},
                 {"O", adVarChar, 0},
                 {"N", adVarChar, 40000}};
    for (const auto& c : cases) {
        EXPECT_EQ(rs.Fields(c.field).Type(), c.type) << c.field;
        EXPECT_EQ(rs.Fields(c.field).DefinedSize(), c.size) << c.field;
    }
}

TEST(OdbcSqlite, ReadsLongValuesWholeAcrossPieces) {
    // The reader takes a value in pieces of 4095 characters: a surrogate pair cut between two
    // pieces and multibyte characters must come out whole.
    std::string value = std::string(4094, 'a') + "🌲" + std::string(10000, 'b');
    for (int i = 0; i < 3000; ++i) value += "é東";
    TempSqliteDb db({"CREATE TABLE T (V TEXT)"});
    db.Exec("INSERT INTO T VALUES ('" + value + "')");
    auto cn = OpenOdbc(DriverFor(db));
    Recordset rs;
    rs.Open("SELECT V FROM T", *cn);
    ASSERT_FALSE(rs.Eof());
    const auto read = rs.Fields("V").Value();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size(), value.size());
    EXPECT_TRUE(*read == value);
}

TEST(OdbcSqlite, ValuesLongerThanTheirColumnsDescribedSizeComeWhole) {
    // SQLite keeps whatever a VARCHAR(4) is given, and its driver describes the column with 4
    // characters, the trimmed one with 255: neither is room enough for every value.
    const std::string longer = std::string(300, 'x') + "é🌲" + std::string(5000, 'y');
    TempSqliteDb db({"CREATE TABLE T (N INTEGER, V VARCHAR(4))",
                     "INSERT INTO T VALUES (1, 'ab'), (2, NULL), (3, '" + longer +
                         "'), (4, 'abcdé'), (5, 'cd')"});
    auto cn = OpenOdbc(DriverFor(db));
    Recordset rs;
    rs.Open("SELECT V, RTRIM(V) AS W FROM T ORDER BY N", *cn);
    const std::optional<std::string> want[] = {"ab", std::nullopt, longer, "abcdé", "cd"};
    for (const auto& value : want) {
        ASSERT_FALSE(rs.Eof());
        for (const char* field : {"V", "W"}) {
            const auto read = rs.Fields(field).Value();
            EXPECT_EQ(read.has_value(), value.has_value()) << field;
            if (read && value) {
                EXPECT_TRUE(*read == *value) << field << " of " << value->size();
            }
        }
        rs.MoveNext();
    }
    EXPECT_TRUE(rs.Eof());
}

TEST(OdbcSqlite, EmptyResultSetsBothFlags) {
    TempSqliteDb db({"CREATE TABLE T (V VARCHAR(5))"});
    auto cn = OpenOdbc(DriverFor(db));
    Recordset rs;
    rs.Open("SELECT V FROM T", *cn);
    EXPECT_TRUE(rs.Bof());
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.Fields("V").Type(), adVarChar);  // the field information is there all the same
}

class OdbcSqliteInsert : public ::testing::Test {
protected:
    TempSqliteDb db{
        {"CREATE TABLE Dst ([Code] VARCHAR(30) PRIMARY KEY, [Parent Code] VARCHAR(30),"
         " [Wide] NVARCHAR(40), [Prefix_1] CHAR(1), [Num] INTEGER)"}};
    std::unique_ptr<Connection> cn = OpenOdbc(DriverFor(db));
    Command cmd;

    void SetUp() override {
        cmd.SetActiveConnection(*cn);
        cmd.CommandText =
            "INSERT INTO [Dst] ([Code], [Parent Code], [Wide], [Prefix_1], [Num]) "
            "VALUES (?, ?, ?, ?, ?)";
        auto& p = cmd.Parameters();
        p.Append(Command::CreateParameter("Code", adVarChar, 30));
        p.Append(Command::CreateParameter("Parent Code", adVarChar, 30));
        p.Append(Command::CreateParameter("Wide", adVarWChar));  // no size
        p.Append(Command::CreateParameter("Prefix_1", adChar, 1));
        p.Append(Command::CreateParameter("Num", adInteger));
    }

    void Insert(const char* code, const char* parent, const std::string& wide, const char* prefix,
                const char* num) {
        auto& p = cmd.Parameters();
        p.Item("code").Value = code;
        p.Item("Parent Code").Value = parent;
        p.Item("Wide").Value = wide;
        p.Item("Prefix_1").Value = prefix;
        p.Item("Num").Value = num;
        cmd.Execute();
    }
};

TEST_F(OdbcSqliteInsert, BindsParametersByPositionForEveryRow) {
    Insert("A", "____", "x", " ", "1");
    // Longer and shorter values than the row before, values that look like SQL, and a size-less
    // wide text longer than the first row's.
    Insert("B'; DROP TABLE Dst; --", "A", "Zürich – 東京 🌲 and a longer text", "?", "-20");
    Insert("C", "", "", " ", "3");
    EXPECT_EQ(db.Query("SELECT Code, [Parent Code], Wide, Prefix_1, Num, typeof(Num) FROM Dst "
                       "ORDER BY rowid"),
              (std::vector<Row>{
                  {"A", "____", "x", " ", "1", "integer"},
                  {"B'; DROP TABLE Dst; --", "A", "Zürich – 東京 🌲 and a longer text", "?", "-20",
                   "integer"},
                  {"C", "", "", " ", "3", "integer"},
              }));
}

TEST_F(OdbcSqliteInsert, RefusedRowFailsWithDiagnosticAndEarlierRowsStay) {
    Insert("A", "", "", " ", "1");
    Insert("B", "A", "", " ", "2");
    const std::string error =
        ExpectError(Error::kDatabase, [&] { Insert("A", "B", "", " ", "3"); });
    EXPECT_THAT(error, HasSubstr("could not run the statement"));
    EXPECT_THAT(error, ContainsRegex(kSqlState));
    EXPECT_THAT(error, HasSubstr("UNIQUE constraint failed"));
    // Autocommit: a second client sees the rows before the refused one, and the command goes on.
    EXPECT_EQ(db.Query("SELECT Code FROM Dst ORDER BY rowid"), (std::vector<Row>{{"A"}, {"B"}}));
    Insert("C", "B", "", " ", "4");
    EXPECT_EQ(db.Query("SELECT count(*) FROM Dst"), (std::vector<Row>{{"3"}}));
}

TEST_F(OdbcSqliteInsert, MarkerCountThatDiffersFromTheParametersFails) {
    cmd.CommandText = "INSERT INTO Dst (Code, Num) VALUES (?, ?)";
    const std::string error = ExpectError(Error::kDatabase, [&] { Insert("A", "", "", " ", "1"); });
    EXPECT_THAT(error, HasSubstr("2 parameter markers but the command has 5 parameters"));
    EXPECT_TRUE(db.Query("SELECT * FROM Dst").empty());
}

TEST_F(OdbcSqliteInsert, CommandOfAClosedConnectionFailsAndOutlivesItSafely) {
    Insert("A", "", "", " ", "1");
    cn->Close();
    EXPECT_THAT(ExpectError(Error::kDatabase, [&] { Insert("B", "", "", " ", "2"); }),
                HasSubstr("closed"));
    cn.reset();  // the prepared statement is freed with the session, not after it
    EXPECT_EQ(db.Query("SELECT Code FROM Dst"), (std::vector<Row>{{"A"}}));
}

TEST(OdbcSqlite, ErrorsCarryEveryDiagnosticWithItsState) {
    TempSqliteDb db({"CREATE TABLE T (V VARCHAR(5))"});
    auto cn = OpenOdbc(DriverFor(db));
    Recordset rs;
    const std::string query =
        ExpectError(Error::kDatabase, [&] { rs.Open("SELECT V FROM Missing", *cn); });
    EXPECT_THAT(query, ContainsRegex(std::string("could not run the query: ") + kSqlState));
    EXPECT_THAT(query, HasSubstr("no such table: Missing"));

    Command cmd;
    cmd.SetActiveConnection(*cn);
    cmd.CommandText = "INSERT INTO Missing VALUES (?)";
    cmd.Parameters().Append(Command::CreateParameter("V", adVarChar, 5));
    // This driver prepares lazily and refuses the statement when it first runs.
    EXPECT_THAT(ExpectError(Error::kDatabase, [&] { cmd.Execute(); }),
                ContainsRegex(std::string("could not (prepare|run) the statement: ") + kSqlState +
                              ".*no such table: Missing"));
}

TEST(OdbcSqlite, ConnectionFailuresCarryTheDriverManagersDiagnostic) {
    const std::string missingDsn =
        ExpectError(Error::kDatabase, [] { OpenOdbc("DSN=NoSuchSource;"); });
    EXPECT_THAT(missingDsn,
                HasSubstr("the ODBC connection could not be opened: [IM002] [unixODBC]"));
    EXPECT_THAT(ExpectError(Error::kDatabase, [] { OpenOdbc("Driver={No Such Driver};"); }),
                HasSubstr("[01000] [unixODBC][Driver Manager]Can't open lib 'No Such Driver'"));

    const std::string missingFile = ExpectError(Error::kDatabase, [] {
        OpenOdbc(std::string("Driver={") + testing::kSqliteDriver +
                 "};NoCreat=1;Database=/nonexistent/x.db;PWD=secret-in-string;");
    });
    EXPECT_THAT(missingFile, ContainsRegex(kSqlState));
    EXPECT_THAT(missingFile, Not(HasSubstr("secret-in-string")));
}

TEST(OdbcSqlite, InitialCatalogIsAppendedAsTheDatabase) {
    // A name with blanks goes as it is, without braces, which this driver does not take.
    TempSqliteDb db({"CREATE TABLE T (V VARCHAR(5))", "INSERT INTO T VALUES ('ok')"},
                    "a name with blanks.db");
    auto cn = OpenOdbc(std::string("Driver={") + testing::kSqliteDriver + "};NoCreat=1", db.Path());
    Recordset rs;
    rs.Open("SELECT V FROM T", *cn);
    EXPECT_EQ(rs.Fields("V").Value(), std::optional<std::string_view>("ok"));
}

// This driver ignores brace quoting: a database name that carried a keyword would have it load
// a library of the caller's choice (LoadExt), and one in braces would create a file named
// "{h.db". Both are refused before the driver sees the string.
TEST(OdbcSqlite, ADatabaseNameThatTheDriverWouldReadAsKeywordsIsRefused) {
    TempSqliteDb db({"CREATE TABLE T (V VARCHAR(5))"}, "h.db");
    const std::string folder = db.Folder().string();
    for (const std::string& name : {db.Path() + ";LoadExt=" + folder + "/ext.so;x=",
                                    "{" + db.Path() + "}", folder + "/a=b.db"}) {
        const std::string error = ExpectError(Error::kDatabase, [&] {
            OpenOdbc(std::string("Driver={") + testing::kSqliteDriver + "}", name);
        });
        EXPECT_THAT(error, HasSubstr("no connection was attempted")) << name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << name;
    }
}

}  // namespace
}  // namespace levelizer::database
