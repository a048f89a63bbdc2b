// What the output table's own rules do to the rows the run writes, through the real binary on
// SQLite directly and through ODBC (the SQLite ODBC driver in a private driver list): rules
// that keep a row out without refusing it leave the run a success, but the run says how many
// rows the database stored; a trigger that rolls the transaction back takes the open batch of
// the direct SQLite road with it, and the failure says so.

#include "SqliteOrOdbcRun.h"

namespace levelizer::e2e {
namespace {

// The parameter is the data source switch: "sqlite", or the SQLite ODBC driver.
using TableRules = SqliteOrOdbcRun;

// Six top records K1..K6, each written; every row has the same parent filler.
TEST_P(TableRules, RowsTheTableLeavesOutAreCountedAndTheRunStillSucceeds) {
    const std::string table = OutputTable(3);
    struct Case {
        const char* what;
        std::vector<std::string> setup;
        const char* counted;  // in the line on stderr; nullptr: every row stored, no line
        long rowsInTheTable;  // what the output table (or the view's table) holds afterwards
        const char* countFrom;
    } cases[] = {
        {"a trigger that ignores a row",
         {table,
          "CREATE TRIGGER Skip BEFORE INSERT ON Dst WHEN NEW.Code = 'K2' "
          "BEGIN SELECT RAISE(IGNORE); END"},
         "stored 5 of the 6 rows written",
         5,
         "Dst"},
        {"a unique key that ignores conflicts",
         {table.substr(0, table.size() - 1) + ", UNIQUE (ParentCode) ON CONFLICT IGNORE)"},
         "stored 1 of the 6 rows written",
         1,
         "Dst"},
        {"a view whose trigger stores nothing",
         {"CREATE TABLE Kept (Code TEXT)",
          "CREATE VIEW Dst AS SELECT Code, '' AS ParentCode,"
          " '' AS Level_1, '' AS Prefix_1, '' AS Level_2, '' AS Prefix_2, '' AS Child_Prefix"
          " FROM Kept",
          "CREATE TRIGGER KeepNone INSTEAD OF INSERT ON Dst BEGIN SELECT 1; END"},
         "stored 0 of the 6 rows written",
         0,
         "Kept"},
        {"a plain table", {table}, nullptr, 6, "Dst"},
    };
    FlatSource(6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& row : db_.Query("SELECT type, name FROM sqlite_master WHERE name IN "
                                         "('Dst', 'Kept') AND type IN ('table', 'view')"))
            Exec("DROP " + *row[0] + " " + *row[1]);
        for (const auto& sql : c.setup) Exec(sql);
        ProcessOutcome outcome = RunOnParamSource();
        ExpectSuccess(outcome);
        if (c.counted) {
            EXPECT_TRUE(Contains(outcome.err, c.counted)) << outcome.err;
            EXPECT_TRUE(Contains(outcome.err, "left the others out")) << outcome.err;
        } else {
            EXPECT_EQ(outcome.err, "");
        }
        EXPECT_EQ(Count(c.countFrom), c.rowsInTheTable);
    }
}

// A trigger's RAISE(ROLLBACK) at a row after the first batch: the rows of the open batch go
// with the transaction it ends, on the direct road as through ODBC, where the rows are sent in
// batches of their own; the committed batches stay, and the direct road says what was lost.
TEST_P(TableRules, ATriggerThatRollsBackEndsTheRunAndSaysWhatWasKept) {
    constexpr long kBatch = 5000;  // the first batch of the direct road
    FlatSource(kBatch + 2005);
    Exec(OutputTable(3));
    Exec("CREATE TRIGGER Stop BEFORE INSERT ON Dst WHEN NEW.Code = 'K" +
         std::to_string(kBatch + 2005) + "' BEGIN SELECT RAISE(ROLLBACK, 'no more rows'); END");
    ProcessOutcome outcome = RunOnParamSource();
    ExpectFailure(outcome, "Record could not be inserted!");
    if (GetParam() == "sqlite") {
        EXPECT_EQ(Count(), kBatch);
        EXPECT_TRUE(Contains(outcome.err, "no more rows")) << outcome.err;
        EXPECT_TRUE(Contains(outcome.err, "rolled back the rows written since the last commit"))
            << outcome.err;
    } else {
        EXPECT_GT(Count(), 0);
        EXPECT_LT(Count(), kBatch + 2004);
        EXPECT_TRUE(Contains(outcome.err, "roll back")) << outcome.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, TableRules, ::testing::Values("sqlite", "odbc"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace levelizer::e2e
