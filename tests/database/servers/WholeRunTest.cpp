// Whole runs of the binary against the test server, each compared row for row and byte for
// byte with the run of the same switches on a SQLite file that holds the same tables: the same
// input table with the same declared column types gives the same output rows on every
// database, or ends with the same failure.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "database/TempSqliteDb.h"
#include "database/servers/ServerRun.h"

namespace levelizer::testing {
namespace {

struct Case {
    const char* what;
    Table source;
    std::vector<Values> rows;
    Table output;
    Switches switches;  // /i and /o are added from the tables' names
    // The table names for the server run when they differ (a schema-qualified name).
    std::string serverSource = "";
    std::string serverOutput = "";
    // What the server run adds to the login's connection string.
    std::string loginExtra = "";
    // Statements the server runs before the tables are made.
    std::vector<std::string> serverSetup = {};
    // Where the run is to fail on every database: a text its error holds on each ("" for a row
    // each refuses in its own words), the log and the rows left being the same.
    const char* failure = nullptr;
    // Input columns whose type the server declares in its own words, by name.
    std::map<std::string, std::string> serverTypes = {};
};

class WholeRun : public ::testing::Test {
protected:
    void Compare(const Case& c) {
        SCOPED_TRACE(c.what);
        const Dialect sqlite = SqliteDialect();
        TempSqliteDb file({}, "levels.db");
        file.Exec(CreateTable(c.source, sqlite, false));
        file.Exec(InsertRows(c.source, c.rows, sqlite));
        file.Exec(CreateTable(c.output, sqlite, true));
        Switches embedded = c.switches;
        embedded.push_back({"/i", c.source.name});
        embedded.push_back({"/o", c.output.name});
        const RunResult expected = RunBinary(embedded, "sqlite", file.Path());
        ASSERT_EQ(expected.status, c.failure ? "FAILURE" : "SUCCESS") << expected.process.err;
        if (c.failure) {
            EXPECT_THAT(expected.process.err, ::testing::HasSubstr(c.failure));
        }

        const Dialect server = ServerDialect();
        ServerSql sql = ServerConnection();
        Table source = c.source, output = c.output;
        if (!c.serverSource.empty()) source.name = c.serverSource;
        if (!c.serverOutput.empty()) output.name = c.serverOutput;
        for (Column& column : source.columns)
            if (const auto type = c.serverTypes.find(column.name); type != c.serverTypes.end())
                column.type = type->second;
        sql.Exec({"DROP TABLE IF EXISTS " + QuotedName(source.name, server),
                  "DROP TABLE IF EXISTS " + QuotedName(output.name, server)});
        if (!c.serverSetup.empty()) sql.Exec(c.serverSetup);
        sql.Exec({CreateTable(source, server, false), InsertRows(source, c.rows, server),
                  CreateTable(output, server, true)});
        Switches switches = c.switches;
        switches.push_back({"/i", source.name});
        switches.push_back({"/o", output.name});
        const RunResult got =
            RunBinary(switches, ServerSource(CurrentServer().PasswordLogin() + c.loginExtra),
                      CurrentServer().Database());
        EXPECT_EQ(got.status, expected.status) << got.process.err;
        EXPECT_EQ(got.log, expected.log) << got.process.err;
        if (c.failure) {
            EXPECT_THAT(got.process.err, ::testing::HasSubstr(c.failure));
        }

        const auto want = file.Query(SelectNumbered(c.output, sqlite));
        const auto have = sql.Rows(SelectNumbered(output, server));
        ASSERT_EQ(have.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(have[i], want[i]) << "row " << i;
    }
};

// A small organisation with what tells backends apart: a top record whose parent is NULL and
// one whose parent is the declared width of underscores, a parent that is no record, trailing
// blanks in descriptions and keys, and text beyond ASCII (a character beyond 16 bits among it).
const std::vector<Values> kUnits = {
    {"TOP", std::nullopt, "Board  "},
    {"FIN", "TOP", "Finance"},
    {"TAX", "FIN", "Tax"},
    {"VAT", "TAX", "VAT "},
    {"HR", "TOP ", "Personnel"},
    {"LAB", "RND", "Lab"},
    {"ZRH", "____", "Zürich"},
    {"BRN", "ZRH", "Bern"},
    {"X", "", ""},
    {"EBN", "FIN", "Ebenenä \U0001D11E"},
};

// kUnits with a description far longer than one piece of a value as it is read, of two- and
// four-byte characters, so that pieces end inside a character; longer too than the size a
// driver may describe a text column with (psqlODBC: 8190), so that it does not fit the buffer
// that rows read in blocks have for it.
std::vector<Values> WithLongDescription() {
    std::vector<Values> rows = kUnits;
    std::string text;
    for (int i = 0; i < 9000; ++i) text += "\u00E4\U0001D11E";
    rows.push_back({"LNG", "TOP", text});
    return rows;
}

// More rows than one batch of rows sent together holds, under few top records, with
// descriptions that grow from batch to batch and shrink again: the buffers bound for them change.
std::vector<Values> ManyRows() {
    std::vector<Values> rows;
    for (int i = 0; i < 2500; ++i) {
        const std::string code = "N" + std::to_string(i);
        const std::optional<std::string> parent =
            i < 3 ? std::nullopt : std::optional<std::string>("N" + std::to_string(i / 3));
        const std::size_t length = i < 2000 ? 1 + i / 100 : 3;
        rows.push_back({code, parent, std::string(length, static_cast<char>('a' + i % 26))});
    }
    return rows;
}

// Employees and their managers by integer ids, the top one without a manager, and one whose
// manager is nobody's id.
const std::vector<Values> kEmployees = {{"1", std::nullopt, "Ada"},
                                        {"2", "1", "Bob"},
                                        {"3", "2", "Cy"},
                                        {"4", "1", "Di"},
                                        {"5", "9", "Ed"}};

// Keys of a character column `width` characters wide: a top record by NULL and one by the
// width's underscores, below each a record.
Case WideKeys(const char* what, int width) {
    const std::string type = "VARCHAR(" + std::to_string(width) + ")";
    return {what,
            {"Units", {{"Code", type}, {"ParentCode", type}}},
            {{"A", std::nullopt}, {"B", "A"}, {"C", std::string(width, '_')}, {"D", "C"}},
            OutputTable("Levels", {"Code", "ParentCode"}, type, std::nullopt, std::nullopt, 3),
            {{"/n", "True"}, {"/l", "3"}, {"/c", "Code"}, {"/p", "ParentCode"}}};
}

TEST_F(WholeRun, SameRowsAsTheSqliteRun) {
    const Table units{
        "Units", {{"Code", "VARCHAR(4)"}, {"ParentCode", "VARCHAR(4)"}, {"Name", "VARCHAR(20)"}}};
    const Column name{"Name", "VARCHAR(20)"};
    const Case cases[] = {
        {"one-part keys with descriptions, parents included",
         units,
         kUnits,
         OutputTable("Levels", {"Code", "ParentCode"}, "VARCHAR(4)", name, std::nullopt, 4),
         {{"/n", "True"}, {"/l", "4"}, {"/c", "Code"}, {"/p", "ParentCode"}, {"/d", "Name"}}},
        {"leaves only",
         units,
         kUnits,
         OutputTable("Levels", {"Code", "ParentCode"}, "VARCHAR(4)", std::nullopt, std::nullopt, 3),
         {{"/n", "False"}, {"/l", "3"}, {"/c", "Code"}, {"/p", "ParentCode"}}},
        {"fixed-width keys whose top record's parent is padded with underscores",
         {"Units", {{"Code", "CHAR(4)"}, {"ParentCode", "CHAR(4)"}}},
         {{"TOP", "____"}, {"FIN", "TOP"}, {"TAX", "FIN "}, {"LAB", "RND"}},
         OutputTable("Levels", {"Code", "ParentCode"}, "VARCHAR(4)", std::nullopt, std::nullopt, 3),
         {{"/n", "True"}, {"/l", "3"}, {"/c", "Code"}, {"/p", "ParentCode"}}},
        {"a text description",
         {"Units", {{"Code", "VARCHAR(4)"}, {"ParentCode", "VARCHAR(4)"}, {"Name", "TEXT"}}},
         WithLongDescription(),
         OutputTable("Levels", {"Code", "ParentCode"}, "VARCHAR(4)", Column{"Name", "TEXT"},
                     std::nullopt, 3),
         {{"/n", "True"}, {"/l", "3"}, {"/c", "Code"}, {"/p", "ParentCode"}, {"/d", "Name"}}},
        {"several batches of rows",
         {"Units", {{"Code", "VARCHAR(6)"}, {"ParentCode", "VARCHAR(6)"}, {"Name", "TEXT"}}},
         ManyRows(),
         OutputTable("Levels", {"Code", "ParentCode"}, "VARCHAR(6)", Column{"Name", "TEXT"},
                     std::nullopt, 8),
         {{"/n", "True"}, {"/l", "8"}, {"/c", "Code"}, {"/p", "ParentCode"}, {"/d", "Name"}}},
        {"descriptions with what a list of values must escape",
         units,
         {{"TOP", std::nullopt, "say \"hi\""},
          {"A", "TOP", "C:\\dir\\"},
          {"B", "TOP", "{x,y}"},
          {"C", "A", "NULL"},
          {"D", "A", ""},
          {"E", "B", " lead, trail "},
          {"F", "B", "line\nnext\ttab"},
          {"G", "C", "\\\""}},
         OutputTable("Levels", {"Code", "ParentCode"}, "VARCHAR(4)", name, std::nullopt, 4),
         {{"/n", "True"}, {"/l", "4"}, {"/c", "Code"}, {"/p", "ParentCode"}, {"/d", "Name"}}},
        {"an integer context",
         {"Units", {{"Code", "VARCHAR(4)"}, {"ParentCode", "VARCHAR(4)"}, {"Ctx", "INTEGER"}}},
         {{"TOP", std::nullopt, "7"},
          {"TOP", std::nullopt, "-12"},
          {"FIN", "TOP", "7"},
          {"FIN", "TOP", "-12"},
          {"TAX", "FIN", "-12"}},
         OutputTable("Levels", {"Code", "ParentCode"}, "VARCHAR(4)", std::nullopt,
                     Column{"Ctx", "INTEGER"}, 3),
         {{"/n", "True"}, {"/l", "3"}, {"/c", "Code"}, {"/p", "ParentCode"}, {"/t", "Ctx"}}},
        {"two-part keys",
         {"Units",
          {{"Co", "VARCHAR(3)"},
           {"Sub", "VARCHAR(2)"},
           {"PCo", "VARCHAR(3)"},
           {"PSub", "VARCHAR(2)"}}},
         {{"A", "1", std::nullopt, std::nullopt},
          {"A", "2", "A", "1"},
          {"B", "1", "A", "2"},
          {"C", "9", "___", "__"},
          {"D", "1", "Q", "7"}},
         OutputTable("Levels", {"Co", "Sub", "PCo", "PSub"}, "VARCHAR(3)", std::nullopt,
                     std::nullopt, 3),
         {{"/n", "True"}, {"/l", "3"}, {"/c", "Co,Sub"}, {"/p", "PCo, PSub"}}},
        {"a context column",
         {"Units", {{"Code", "VARCHAR(4)"}, {"ParentCode", "VARCHAR(4)"}, {"Ctx", "VARCHAR(3)"}}},
         {{"TOP", std::nullopt, "EU"},
          {"TOP", std::nullopt, "US"},
          {"FIN", "TOP", "EU"},
          {"FIN", "TOP", "US "},
          {"TAX", "FIN", "US"}},
         OutputTable("Levels", {"Code", "ParentCode"}, "VARCHAR(4)", std::nullopt,
                     Column{"Ctx", "VARCHAR(3)"}, 3),
         {{"/n", "True"}, {"/l", "3"}, {"/c", "Code"}, {"/p", "ParentCode"}, {"/t", "Ctx"}}},
        // A parent field of no character type has no underscores: a top record's parent is
        // NULL there.
        {"employees and managers by integer ids",
         {"Emp", {{"Id", "INTEGER"}, {"Boss", "INTEGER"}, {"Name", "VARCHAR(20)"}}},
         kEmployees,
         OutputTable("Levels", {"Id", "Boss"}, "INTEGER", name, std::nullopt, 3),
         {{"/n", "True"}, {"/l", "3"}, {"/c", "Id"}, {"/p", "Boss"}, {"/d", "Name"}}},
        {"integer ids into text columns, leaves only",
         {"Emp", {{"Id", "INTEGER"}, {"Boss", "INTEGER"}, {"Name", "VARCHAR(20)"}}},
         kEmployees,
         OutputTable("Levels", {"Id", "Boss"}, "VARCHAR(8)", std::nullopt, std::nullopt, 3),
         {{"/n", "False"}, {"/l", "3"}, {"/c", "Id"}, {"/p", "Boss"}}},
        {"bigint keys",
         {"Acc", {{"No", "BIGINT"}, {"Parent", "BIGINT"}}},
         {{"9000000000", std::nullopt}, {"9000000001", "9000000000"}, {"7", "9000000001"}},
         OutputTable("Levels", {"No", "Parent"}, "BIGINT", std::nullopt, std::nullopt, 4),
         {{"/n", "True"}, {"/l", "4"}, {"/c", "No"}, {"/p", "Parent"}}},
        {"date keys",
         {"Days", {{"Day", "DATE"}, {"Prev", "DATE"}}},
         {{"2024-01-01", std::nullopt}, {"2024-02-01", "2024-01-01"}, {"2024-03-01", "2024-02-01"}},
         OutputTable("Levels", {"Day", "Prev"}, "DATE", std::nullopt, std::nullopt, 3),
         {{"/n", "True"}, {"/l", "3"}, {"/c", "Day"}, {"/p", "Prev"}}},
        {"two-part keys whose first part is an integer",
         {"Units",
          {{"Co", "INTEGER"}, {"Sub", "VARCHAR(2)"}, {"PCo", "INTEGER"}, {"PSub", "VARCHAR(2)"}}},
         {{"1", "a", std::nullopt, std::nullopt},
          {"1", "b", "1", "a"},
          {"2", "a", "1", "b"},
          {"3", "z", std::nullopt, "q"}},
         {"Levels",
          {{"Co", "INTEGER"},
           {"Sub", "VARCHAR(2)"},
           {"PCo", "INTEGER"},
           {"PSub", "VARCHAR(2)"},
           {"Level_1ColOne", "INTEGER"},
           {"Level_1ColTwo", "VARCHAR(2)"},
           {"Prefix_1", "VARCHAR(1)"},
           {"Level_2ColOne", "INTEGER"},
           {"Level_2ColTwo", "VARCHAR(2)"},
           {"Prefix_2", "VARCHAR(1)"},
           {"Child_Prefix", "VARCHAR(1)"}}},
         {{"/n", "True"}, {"/l", "3"}, {"/c", "Co,Sub"}, {"/p", "PCo,PSub"}}},
        // Drivers describe columns past 255 characters as long ones; their filler is still as
        // wide as they are declared.
        WideKeys("keys of 255 characters", 255),
        WideKeys("keys of 256 characters", 256),
        WideKeys("keys of 1000 characters", 1000),
        {"a parent column that takes no NULL",
         {"Emp", {{"Id", "INTEGER"}, {"Boss", "INTEGER"}}},
         {{"1", std::nullopt}, {"2", "1"}},
         {"Levels",
          {{"Id", "INTEGER"},
           {"Boss", "INTEGER NOT NULL"},
           {"Level_1", "INTEGER"},
           {"Prefix_1", "VARCHAR(1)"},
           {"Level_2", "INTEGER"},
           {"Prefix_2", "VARCHAR(1)"},
           {"Child_Prefix", "VARCHAR(1)"}}},
         {{"/n", "True"}, {"/l", "3"}, {"/c", "Id"}, {"/p", "Boss"}},
         "",
         "",
         "",
         {},
         ""},
        // MariaDB holds 40000 characters in a VARCHAR only of a narrow character set.
        {"a description wider than a run takes",
         {"Units",
          {{"Code", "VARCHAR(4)"}, {"ParentCode", "VARCHAR(4)"}, {"Name", "VARCHAR(40000)"}}},
         {{"A", std::nullopt, "x"}},
         OutputTable("Levels", {"Code", "ParentCode"}, "VARCHAR(4)", Column{"Name", "TEXT"},
                     std::nullopt, 3),
         {{"/n", "True"}, {"/l", "3"}, {"/c", "Code"}, {"/p", "ParentCode"}, {"/d", "Name"}},
         "",
         "",
         "",
         {},
         "Run-time error 6 (Overflow)",
         {{"Name", CurrentServer().Name() == "MariaDB" ? "VARCHAR(40000) CHARACTER SET latin1"
                                                       : "VARCHAR(40000)"}}},
    };
    for (const Case& c : cases) Compare(c);
}

// On MariaDB text goes to the driver as UTF-8 where the connection speaks utf8mb4, and as
// UTF-16 where it speaks another character set, here latin1, which would take the bytes of
// UTF-8 for other characters: the rows are the same either way.
TEST_F(WholeRun, SameRowsWhateverCharacterSetTheMariadbConnectionSpeaks) {
    if (CurrentServer().Name() != "MariaDB") GTEST_SKIP() << "a MariaDB connection setting";
    const Table units{
        "Units", {{"Code", "VARCHAR(4)"}, {"ParentCode", "VARCHAR(4)"}, {"Name", "VARCHAR(20)"}}};
    // latin1 has no character beyond "ä".
    std::vector<Values> rows = kUnits;
    rows.back().back() = "Ebenenä";
    Compare({"a latin1 connection",
             units,
             rows,
             OutputTable("Levels", {"Code", "ParentCode"}, "VARCHAR(4)",
                         Column{"Name", "VARCHAR(20)"}, std::nullopt, 4),
             {{"/n", "True"}, {"/l", "4"}, {"/c", "Code"}, {"/p", "ParentCode"}, {"/d", "Name"}},
             "",
             "",
             "CHARSET=latin1;"});
}

// On PostgreSQL the rows of a batch go in one INSERT over an array for each column, where the
// output table's column types let the arrays carry the values as a parameter each would; a
// column of another type (here a domain) has them go as INSERTs of many rows. Either way the
// rows are the same.
TEST_F(WholeRun, SameRowsWhetherTheBatchesGoOverColumnArraysOrNot) {
    if (CurrentServer().Name() != "PostgreSQL") GTEST_SKIP() << "a PostgreSQL column type";
    const Table units{"Units",
                      {{"Code", "VARCHAR(6)"}, {"ParentCode", "VARCHAR(6)"}, {"Name", "TEXT"}}};
    const Switches switches = {
        {"/n", "True"}, {"/l", "8"}, {"/c", "Code"}, {"/p", "ParentCode"}, {"/d", "Name"}};
    Compare({"over column arrays", units, ManyRows(),
             OutputTable("Levels", {"Code", "ParentCode"}, "VARCHAR(6)", Column{"Name", "TEXT"},
                         std::nullopt, 8),
             switches});
    Compare({"a domain column: INSERTs of many rows",
             units,
             ManyRows(),
             OutputTable("Levels", {"Code", "ParentCode"}, "VARCHAR(6)",
                         Column{"Name", "NAME_TEXT"}, std::nullopt, 8),
             switches,
             "",
             "",
             "",
             {"DROP DOMAIN IF EXISTS name_text CASCADE", "CREATE DOMAIN name_text AS TEXT"}});
}

// Names with blanks and mixed letter case, and tables named with their schema: quoted exactly
// on every database.
TEST_F(WholeRun, QuotedNamesAndSchemaQualifiedTables) {
    const Table source{
        "Org Units",
        {{"Unit Code", "VARCHAR(5)"}, {"Parent Unit", "VARCHAR(5)"}, {"Unit Name", "VARCHAR(9)"}}};
    const std::vector<Values> rows = {
        {"Root", std::nullopt, "Top"}, {"Sub", "Root", "Below"}, {"Leaf", "Sub", "Bottom"}};
    const Table output = OutputTable("Level Table", {"Unit Code", "Parent Unit"}, "VARCHAR(5)",
                                     Column{"Unit Name", "VARCHAR(9)"}, std::nullopt, 3);
    const Switches switches = {{"/n", "True"},
                               {"/l", "3"},
                               {"/c", "Unit Code"},
                               {"/p", "Parent Unit"},
                               {"/d", "Unit Name"}};
    Compare({"names with blanks and mixed case", source, rows, output, switches});

    Table inSchema = source, outSchema = output;
    inSchema.name = "main.Org Units";
    outSchema.name = "main.Level Table";
    Compare({"schema-qualified names", inSchema, rows, outSchema, switches,
             CurrentServer().Schema() + ".Org Units", CurrentServer().Schema() + ".Level Table"});
}

}  // namespace
}  // namespace levelizer::testing
