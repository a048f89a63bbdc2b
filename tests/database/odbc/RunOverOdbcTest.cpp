// Whole runs and row insertion over an "odbc:" data source, the SQLite ODBC driver behind it,
// where rows go in batches: a refused row is often found only when its batch is sent, after
// later records were handed over, and must still be reported as its own record's failure.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "conversion/RunConversion.h"
#include "database/Command.h"
#include "database/Connection.h"
#include "database/TempSqliteDb.h"
#include "database/odbc/OdbcTestEnvironment.h"
#include "output/BalancedRowWriter.h"
#include "output/InsertBalancedRow.h"
#include "output/PrepareInsertCommand.h"
#include "platform/Error.h"
#include "platform/RecordingUserInterface.h"

namespace levelizer {
namespace {

using testing::BalancedRowWriter;
using ::testing::HasSubstr;
using testing::TempSqliteDb;
using Row = TempSqliteDb::Row;

std::optional<std::string> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string DataSourceFor(const TempSqliteDb& db) {
    return std::string("odbc:Driver={") + testing::kSqliteDriver +
           "};NoCreat=1;SyncPragma=off;Database=" + db.Path() + ";";
}

// Source rows: a flat hierarchy of `count` records N1, N2, ... whose parent ROOT is no record,
// except the records in `tops`, which have no parent.
std::string FlatSource(int count, std::vector<int> tops) {
    std::string sql = "INSERT INTO Src VALUES ";
    for (int i = 1; i <= count; ++i) {
        const bool top = std::find(tops.begin(), tops.end(), i) != tops.end();
        sql +=
            (i > 1 ? ", ('N" : "('N") + std::to_string(i) + "', " + (top ? "NULL" : "'ROOT'") + ")";
    }
    return sql;
}

// The run over the flat hierarchy: two levels, single-part keys, the trusted login.
RunSettings FlatRun(const std::string& status, const std::string& server,
                    const std::string& database) {
    RunSettings run;
    run.StatusFile = status;
    run.InputTable = "Src";
    run.OutputTable = "Dst";
    run.LevelCount = 2;
    run.ChildColumn = "Code";
    run.ParentColumn = "ParentCode";
    run.ServerName = server;
    run.Database = database;
    run.Trusted = true;
    return run;
}

std::vector<Row> Codes(int from, int to) {
    std::vector<Row> rows;
    for (int i = from; i <= to; ++i) rows.push_back({"N" + std::to_string(i)});
    return rows;
}

// The log names the record that failed, whichever record was being handed over when the
// database's refusal was found: at the last flush, or when a full batch was sent.
TEST(RunOverOdbc, FailureFoundAtABatchNamesTheFailingRecord) {
    struct Case {
        const char* what;
        int records;
        std::vector<int> tops;
        int failing;
        const char* log;
    } cases[] = {
        {"a top record, found at the last flush after other records",
         5,
         {3},
         3,
         "Record could not be inserted!"},
        {"another record, found at the last flush after a top record",
         5,
         {5},
         2,
         "Record could not be inserted!Code'ParentCode"},
        {"a top record in the middle of a batch, found when the batch was full",
         2500,
         {1500},
         1500,
         "Record could not be inserted!"},
        {"another record, found after top records",
         2500,
         {1001, 2000},
         1700,
         "Record could not be inserted!Code'ParentCode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempSqliteDb db({"CREATE TABLE Src (Code VARCHAR(8), ParentCode VARCHAR(8))",
                         FlatSource(c.records, c.tops),
                         "CREATE TABLE Dst (Code TEXT, ParentCode TEXT, Level_1 TEXT, Prefix_1 "
                         "TEXT, Child_Prefix TEXT, CHECK (Code <> 'N" +
                             std::to_string(c.failing) + "'))"});
        const std::string status = (db.Folder() / "TRVL3.txt").string();
        ScopedRecordingUserInterface ui;
        EXPECT_FALSE(RunConversion(FlatRun(status, DataSourceFor(db), "")));
        EXPECT_EQ(FileBytes(status), "FAILURE");
        EXPECT_EQ(FileBytes(db.Folder() / "TRVL3.log"), c.log);
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(ui->messages[0].caption, "Levelizer");
        EXPECT_THAT(ui->messages[0].text, HasSubstr("CHECK constraint failed"));
        // The rows before the failing record stay, in order; none after it is written.
        EXPECT_EQ(db.Query("SELECT Code FROM Dst ORDER BY rowid"), Codes(1, c.failing - 1));
    }
}

// More rows than a batch holds: every row goes in, as the same run on the SQLite backend
// writes them.
TEST(RunOverOdbc, RunOfMoreThanABatchWritesWhatTheSqliteBackendWrites) {
    const std::string source = FlatSource(2500, {7, 1800});
    // A top record whose parent is the column's declared width of underscores is a top record
    // on both backends: the trimmed parent column takes its declared size through the driver too.
    const std::initializer_list<std::string_view> statements = {
        "CREATE TABLE Src (Code VARCHAR(8), ParentCode VARCHAR(8))", source,
        "INSERT INTO Src VALUES ('P1', '________'), ('P2', 'P1')",
        "CREATE TABLE Dst (Code TEXT, ParentCode TEXT, Level_1 TEXT, Prefix_1 TEXT,"
        " Child_Prefix TEXT)"};
    TempSqliteDb overOdbc(statements);
    TempSqliteDb embedded(statements);
    const auto run = [](const TempSqliteDb& db, const std::string& server,
                        const std::string& file) {
        const std::string status = (db.Folder() / "TRVL3.txt").string();
        ScopedRecordingUserInterface ui;
        EXPECT_TRUE(RunConversion(FlatRun(status, server, file)));
        EXPECT_EQ(FileBytes(status), "SUCCESS");
        EXPECT_TRUE(ui->messages.empty());
        return db.Query(
            "SELECT Code, ParentCode, Level_1, Prefix_1, Child_Prefix FROM Dst ORDER BY rowid");
    };
    const auto written = run(overOdbc, DataSourceFor(overOdbc), "");
    ASSERT_EQ(written.size(), 2501u);
    EXPECT_EQ(written[1799][0], "N1800");
    EXPECT_EQ(written[2500], (Row{"P2", "P1", "P1", " ", " "}));
    EXPECT_EQ(written, run(embedded, "sqlite", embedded.Path()));
}

// What a run ends with, on either backend: its status and log and the output table's rows, or
// the number of the error that ended it.
struct RoadOutcome {
    std::optional<std::string> status;
    std::optional<std::string> log;
    std::vector<Row> rows;
    std::optional<ErrorNumber> error;
    bool operator==(const RoadOutcome&) const = default;
};

// The same tables give the same rows, or the same failure, through the SQLite ODBC driver as
// on the SQLite backend: keys of no character type, whose top record's parent is written as
// NULL (with two-part keys its first part); key columns of every width, whose top record's
// parent is that width of underscores; and what a run cannot take or the table refuses.
TEST(RunOverOdbc, SameRowsOrTheSameFailureAsTheSqliteBackend) {
    struct Case {
        const char* what;
        std::vector<std::string> tables;  // Src with its rows, and Dst
        const char* child;
        const char* parent;
        const char* description;
        const char* status;
        std::optional<ErrorNumber> error;   // the error that ends the run, if one does
        std::optional<std::string> filler;  // the first row's parent column, after SUCCESS
    };
    // Character keys `width` wide (0: of no declared length), a top record by NULL and one by
    // the width's underscores (three where the width is none, which are a key then).
    const auto WideKeys = [](const char* what, const std::string& childType,
                             const std::string& parentType, int width) {
        const std::string underscores(static_cast<std::size_t>(width ? width : 3), '_');
        return Case{what,
                    {"CREATE TABLE Src (Code " + childType + ", Parent " + parentType + ")",
                     "INSERT INTO Src VALUES ('A', NULL), ('B', 'A'), ('C', '" + underscores +
                         "'), ('D', 'C')",
                     "CREATE TABLE Dst (Code TEXT, Parent TEXT, Level_1 TEXT, Prefix_1 TEXT, "
                     "Level_2 TEXT, Prefix_2 TEXT, Child_Prefix TEXT)"},
                    "Code",
                    "Parent",
                    "",
                    "SUCCESS",
                    std::nullopt,
                    std::string(static_cast<std::size_t>(width), '_')};
    };
    const Case cases[] = {
        {"integer keys",
         {"CREATE TABLE Src (Id INTEGER, Boss INTEGER, Name TEXT)",
          "INSERT INTO Src VALUES (1, NULL, 'Ada'), (2, 1, 'Bob'), (3, 2, 'Cy'), (4, 9, 'Di')",
          "CREATE TABLE Dst (Id INTEGER, Boss INTEGER, Level_1 INTEGER, Prefix_1 TEXT, "
          "Level_2 INTEGER, Prefix_2 TEXT, Child_Prefix TEXT)"},
         "Id",
         "Boss",
         "",
         "SUCCESS",
         std::nullopt,
         std::nullopt},
        {"integer keys into text columns",
         {"CREATE TABLE Src (Id BIGINT, Boss BIGINT)",
          "INSERT INTO Src VALUES (9000000000, NULL), (7, 9000000000)",
          "CREATE TABLE Dst (Id TEXT, Boss TEXT, Level_1 TEXT, Prefix_1 TEXT, "
          "Level_2 TEXT, Prefix_2 TEXT, Child_Prefix TEXT)"},
         "Id",
         "Boss",
         "",
         "SUCCESS",
         std::nullopt,
         std::nullopt},
        {"date keys",
         {"CREATE TABLE Src (Day DATE, Prev DATE)",
          "INSERT INTO Src VALUES ('2024-01-01', NULL), ('2024-01-02', '2024-01-01')",
          "CREATE TABLE Dst (Day DATE, Prev DATE, Level_1 DATE, Prefix_1 TEXT, "
          "Level_2 DATE, Prefix_2 TEXT, Child_Prefix TEXT)"},
         "Day",
         "Prev",
         "",
         "SUCCESS",
         std::nullopt,
         std::nullopt},
        {"two-part keys, the first part an integer",
         {"CREATE TABLE Src (Co INTEGER, Sub "
          "VARCHAR(2), PCo INTEGER, PSub VARCHAR(2))",
          "INSERT INTO Src VALUES (1, 'a', NULL, NULL), (1, 'b', 1, 'a'), (3, 'z', NULL, 'q')",
          "CREATE TABLE Dst (Co INTEGER, Sub TEXT, PCo INTEGER, PSub TEXT, Level_1ColOne "
          "INTEGER, Level_1ColTwo TEXT, Prefix_1 TEXT, Level_2ColOne INTEGER, Level_2ColTwo "
          "TEXT, Prefix_2 TEXT, Child_Prefix TEXT)"},
         "Co,Sub",
         "PCo,PSub",
         "",
         "SUCCESS",
         std::nullopt,
         std::nullopt},
        {"a parent column that takes no NULL",
         {"CREATE TABLE Src (Id INTEGER, Boss INTEGER)", "INSERT INTO Src VALUES (1, NULL), (2, 1)",
          "CREATE TABLE Dst (Id INTEGER, Boss INTEGER NOT NULL, Level_1 INTEGER, Prefix_1 "
          "TEXT, Level_2 INTEGER, Prefix_2 TEXT, Child_Prefix TEXT)"},
         "Id",
         "Boss",
         "",
         "FAILURE",
         std::nullopt,
         std::nullopt},
        WideKeys("keys of 255 characters", "VARCHAR(255)", "VARCHAR(255)", 255),
        WideKeys("keys of 256 characters", "VARCHAR(256)", "VARCHAR(256)", 256),
        WideKeys("keys of 1000 characters", "VARCHAR(1000)", "CHAR(1000)", 1000),
        WideKeys("keys declared without a length", "VARCHAR", "VARCHAR", 0),
        {"a description too wide for a run",
         {"CREATE TABLE Src (Code VARCHAR(4), Parent "
          "VARCHAR(4), Name VARCHAR(40000))",
          "INSERT INTO Src VALUES ('A', NULL, 'x')",
          "CREATE TABLE Dst (Code TEXT, Parent TEXT, Name TEXT, Level_1 TEXT, Desc_1 TEXT, "
          "Prefix_1 TEXT, Level_2 TEXT, Desc_2 TEXT, Prefix_2 TEXT, Child_Prefix TEXT)"},
         "Code",
         "Parent",
         "Name",
         "FAILURE",
         Error::kOverflow,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = [&](const std::string& backend) {
            TempSqliteDb db;
            for (const std::string& sql : c.tables) db.Exec(sql);
            RunSettings settings = FlatRun((db.Folder() / "TRVL3.txt").string(),
                                           backend == "odbc" ? DataSourceFor(db) : "sqlite",
                                           backend == "odbc" ? "" : db.Path());
            settings.IncludeParents = true;
            settings.ChildColumn = c.child;
            settings.ParentColumn = c.parent;
            settings.DescColumn = c.description;
            RoadOutcome outcome;
            ScopedRecordingUserInterface ui;
            try {
                RunConversion(settings);
            } catch (const Error& error) {
                outcome.error = error.Number();
            }
            outcome.status = FileBytes(db.Folder() / "TRVL3.txt");
            outcome.log = FileBytes(db.Folder() / "TRVL3.log");
            outcome.rows = db.Query("SELECT * FROM Dst ORDER BY rowid");
            return outcome;
        };
        const RoadOutcome embedded = run("sqlite");
        EXPECT_EQ(embedded.status, c.status);
        EXPECT_EQ(embedded.error, c.error);
        EXPECT_EQ(run("odbc"), embedded);
        if (embedded.status == "SUCCESS") {
            ASSERT_FALSE(embedded.rows.empty());
            // The parent column: the second, or with two-part keys the third.
            const bool twoPart = std::string_view(c.child).find(',') != std::string_view::npos;
            EXPECT_EQ(embedded.rows[0].at(twoPart ? 2 : 1), c.filler);
        }
    }
}

// A row that fails in the row insertion itself comes after the rows kept before it: a refused
// one among them is the failure shown and named, and neither row is written.
TEST(RunOverOdbc, LocalFailureAfterAKeptRowTheDatabaseRefuses) {
    struct Case {
        const char* what;
        const char* secondChild;
        std::int64_t refusedRecord;
        const char* text;
        std::vector<Row> rows;
    } cases[] = {
        {"the kept row is refused", "A,1", 2, "UNIQUE constraint failed", {{"A"}}},
        {"no kept row is refused",
         "B,1",
         3,
         "the child key 'C' has no second part",
         {{"A"}, {"B"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempSqliteDb db(
            {"CREATE TABLE Dst (Code TEXT, Code2 TEXT, Par TEXT, Par2 TEXT,"
             " Child_Prefix TEXT, UNIQUE (Code, Code2))"});
        database::Connection cn;
        cn.Open({.server = DataSourceFor(db)});
        const std::vector<std::string_view> cells = {"", "", "", "?"};
        SourceFields fields;
        fields.child1 = fields.child2 = fields.parent1 = fields.parent2 = {database::adVarChar, 10};
        const OutputLayout layout({"Code,Code2", "Par,Par2", "", ""}, fields, LevelCells(1));
        ScopedRecordingUserInterface ui;
        InsertCommand insertCommand = PrepareInsertCommand(cn, "Dst", layout);
        ASSERT_NE(insertCommand.command, nullptr);
        database::Command& cmd = *insertCommand.command;
        BalancedRowWriter writer(cmd, insertCommand.plan, layout);
        auto insert = [&](const char* child, std::int64_t tag) {
            return writer.Write({child, "P,1", "", ""}, cells, tag);
        };
        ASSERT_EQ(insert("A,1", 1), std::nullopt);
        ASSERT_EQ(insert(c.secondChild, 2), std::nullopt);
        EXPECT_TRUE(db.Query("SELECT Code FROM Dst").empty());     // both kept for the batch
        const std::optional<RefusedRow> refused = insert("C", 3);  // no second key part
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->record, c.refusedRecord);
        EXPECT_THAT(refused->text, HasSubstr(c.text));
        // The run shows the refusal; the output only hands it back.
        EXPECT_TRUE(ui->messages.empty());
        EXPECT_EQ(FlushBalancedRows(cmd), std::nullopt);  // nothing is left to send
        EXPECT_EQ(db.Query("SELECT Code FROM Dst ORDER BY rowid"), c.rows);
    }
}

}  // namespace
}  // namespace levelizer
