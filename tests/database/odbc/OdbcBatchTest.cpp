// Rows sent in batches as parameter arrays, through unixODBC and the SQLite ODBC driver: the
// table and the reported failure must be exactly what sending every row at once gives.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/Command.h"
#include "database/Connection.h"
#include "database/TempSqliteDb.h"
#include "database/odbc/OdbcConnection.h"
#include "database/odbc/OdbcStatement.h"
#include "database/odbc/OdbcTestEnvironment.h"
#include "platform/Error.h"

namespace levelizer::database {
namespace {

using ::testing::HasSubstr;
using testing::TempSqliteDb;
using Row = TempSqliteDb::Row;

// The output table; a row that is already there makes the row of the same code fail.
constexpr const char* kTable =
    "CREATE TABLE Dst (Code VARCHAR(12) PRIMARY KEY, Name NVARCHAR(200), Num INTEGER)";

std::string CodeOf(long row) {
    return "R" + std::to_string(row);
}

// Values of many lengths, the longest not in the first row, so that an array sized by the first
// row would cut them.
std::string NameOf(long row) {
    return std::string(static_cast<std::size_t>(row * 7 % 61), 'n') + (row % 3 ? "é東🌲" : "");
}

// What a run of the rows leaves behind: the table and the failure reported, if any.
struct Outcome {
    std::vector<Row> table;
    std::optional<std::int64_t> failedRow;
    std::string text;
    std::int64_t reportedAt = 0;  // the row being handed over when the failure came; 0: Flush
};

class BatchRun {
public:
    BatchRun(std::initializer_list<std::string_view> statements, std::size_t batchRows)
        : db_(statements) {
        cn_ = std::make_unique<Connection>();
        // Without a sync per commit the one-by-one runs stay quick.
        cn_->Open({.server = std::string("odbc:Driver={") + testing::kSqliteDriver +
                             "};NoCreat=1;SyncPragma=off;Database=" + db_.Path() + ";"});
        dynamic_cast<OdbcConnection&>(cn_->Backend()).SetBatchRows(batchRows);
        cmd_.SetActiveConnection(*cn_);
        cmd_.CommandText = "INSERT INTO [Dst] ([Code], [Name], [Num]) VALUES (?, ?, ?)";
        auto& p = cmd_.Parameters();
        p.Append(Command::CreateParameter("Code", adVarChar, 12));
        p.Append(Command::CreateParameter("Name", adVarWChar));  // no size
        p.Append(Command::CreateParameter("Num", adInteger));
    }

    Command& Cmd() { return cmd_; }
    Connection& Cn() { return *cn_; }
    const TempSqliteDb& Db() const { return db_; }

    void Set(const std::string& code, const std::string& name, const std::string& num) {
        auto& p = cmd_.Parameters();
        p.Item(0).Value = code;
        p.Item(1).Value = name;
        p.Item(2).Value = num;
    }

    // Hands rows 1 to `rows` over as the run does, stopping at the first failure, then flushes.
    // `change` may alter a row's values.
    Outcome Run(long rows, const std::function<void(long row, BatchRun& run)>& change = {}) {
        Outcome outcome;
        try {
            for (long row = 1; row <= rows; ++row) {
                outcome.reportedAt = row;
                Set(CodeOf(row), NameOf(row), std::to_string(row));
                if (change) change(row, *this);
                cmd_.ExecuteDeferred(row);
            }
            outcome.reportedAt = 0;
            cmd_.Flush();
        } catch (const RowError& error) {
            outcome.failedRow = error.Row();
            outcome.text = error.Text();
        }
        outcome.table = db_.Query("SELECT Code, Name, Num FROM Dst ORDER BY rowid");
        return outcome;
    }

private:
    TempSqliteDb db_;
    std::unique_ptr<Connection> cn_;
    Command cmd_;
};

std::vector<Row> ExpectedRows(long from, long to) {
    std::vector<Row> rows;
    for (long row = from; row <= to; ++row)
        rows.push_back({CodeOf(row), NameOf(row), std::to_string(row)});
    return rows;
}

// Batches of 1,000 against rows sent one by one: the same table, the same row reported with the
// same text, wherever in a batch the failing row stands.
TEST(OdbcBatch, OutcomeIsThatOfSendingEveryRowAtOnce) {
    struct Case {
        const char* what;
        std::size_t batchRows;
        long rows;
        long failing;         // 0: none
        bool duplicateOfRow;  // the failing row repeats the row 100 before it, else a stored row
        std::int64_t reportedAt;
    } cases[] = {
        {"no failure, a last batch that is not full", 1000, 2500, 0, false, 0},
        {"in the middle of a batch", 1000, 2500, 1500, false, 2000},
        {"first row of a batch", 1000, 2500, 1001, false, 2000},
        {"last row of a batch", 1000, 2500, 2000, false, 2000},
        {"a row of the same batch repeated", 1000, 2500, 1700, true, 2000},
        {"in the last batch, found at the flush", 1000, 2500, 2300, false, 0},
        {"batches of one row", 1, 10, 5, false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string stored =
            c.failing && !c.duplicateOfRow
                ? "INSERT INTO Dst VALUES ('" + CodeOf(c.failing) + "', 'stored', 0)"
                : "SELECT 1";
        auto change = [&c](long row, BatchRun& run) {
            if (c.duplicateOfRow && row == c.failing)
                run.Set(CodeOf(row - 100), NameOf(row), std::to_string(row));
        };

        BatchRun batched({kTable, stored}, c.batchRows);
        const Outcome outcome = batched.Run(c.rows, change);
        BatchRun oneByOne({kTable, stored}, 0);
        const Outcome expected = oneByOne.Run(c.rows, change);

        EXPECT_EQ(outcome.table, expected.table);
        EXPECT_EQ(outcome.failedRow, expected.failedRow);
        EXPECT_EQ(outcome.text, expected.text);
        EXPECT_EQ(outcome.reportedAt, c.reportedAt);
        // And what that is, spelled out: the rows before the failing one, none after it.
        std::vector<Row> table = c.failing && !c.duplicateOfRow
                                     ? std::vector<Row>{{CodeOf(c.failing), "stored", "0"}}
                                     : std::vector<Row>{};
        for (auto& row : ExpectedRows(1, c.failing ? c.failing - 1 : c.rows)) table.push_back(row);
        EXPECT_EQ(outcome.table, table);
        if (c.failing) {
            EXPECT_EQ(outcome.failedRow, c.failing);
            EXPECT_THAT(outcome.text, HasSubstr("could not run the statement"));
            EXPECT_THAT(outcome.text, HasSubstr("UNIQUE constraint failed"));
        }
    }
}

// The driver takes the rows as arrays: the batches before a failing row go in whole, and the
// batch with the failing row goes one by one.
TEST(OdbcBatch, RowsGoAsArraysUpToTheBatchThatFails) {
    struct Case {
        long failing;  // 0: none
        std::size_t statements;
        std::size_t rows;
    } cases[] = {{0, 3, 2500}, {1500, 1, 1499}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        BatchRun run({kTable}, 1000);
        std::vector<Parameter> parameters;
        for (std::size_t i = 0; i < run.Cmd().Parameters().Count(); ++i)
            parameters.push_back(run.Cmd().Parameters().Item(i));
        auto statement = run.Cn().Backend().Prepare(run.Cmd().CommandText, parameters);
        try {
            for (long row = 1; row <= 2500; ++row) {
                parameters[0].Value = CodeOf(row == c.failing ? 1 : row);
                parameters[1].Value = NameOf(row);
                parameters[2].Value = std::to_string(row);
                statement->ExecuteDeferred(parameters, row);
            }
            statement->Flush();
        } catch (const RowError& error) {
            EXPECT_EQ(error.Row(), c.failing);
        }
        EXPECT_EQ(dynamic_cast<OdbcStatement&>(*statement).BatchesSent(), c.statements);
        EXPECT_EQ(run.Db().Query("SELECT Code FROM Dst").size(), c.rows);
    }
}

// A row that fails before it reaches the database comes after the rows kept before it: a
// refused one among them is the failure, and this row is not written either way.
TEST(OdbcBatch, LocalFailureComesAfterTheRowsKeptBeforeIt) {
    struct Case {
        const char* what;
        const char* stored;
        std::int64_t failedRow;
        const char* text;
        long rowsWritten;
    } cases[] = {
        {"a kept row the database refuses", "INSERT INTO Dst VALUES ('R3', 'stored', 0)", 3,
         "UNIQUE constraint failed", 2},
        {"no kept row refused", "SELECT 1", 5, "'Name' is not valid UTF-8", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BatchRun run({kTable, c.stored}, 1000);
        const Outcome outcome = run.Run(8, [](long row, BatchRun& r) {
            if (row == 5) r.Set(CodeOf(row), "bad \xff byte", "5");
        });
        EXPECT_EQ(outcome.failedRow, c.failedRow);
        EXPECT_EQ(outcome.reportedAt, 5);
        EXPECT_THAT(outcome.text, HasSubstr(c.text));
        const auto table = run.Db().Query("SELECT Code FROM Dst WHERE Num > 0 ORDER BY rowid");
        EXPECT_EQ(table.size(), static_cast<std::size_t>(c.rowsWritten));
    }
}

// Rows kept are not lost when the caller does not flush: Execute sends them first, and closing
// the connection or dropping the command sends them.
TEST(OdbcBatch, KeptRowsAreSentByExecuteCloseAndDrop) {
    {
        BatchRun run({kTable}, 1000);
        for (long row = 1; row <= 2; ++row) {
            run.Set(CodeOf(row), NameOf(row), std::to_string(row));
            run.Cmd().ExecuteDeferred(row);
        }
        EXPECT_TRUE(run.Db().Query("SELECT Code FROM Dst").empty());  // kept, not yet sent
        run.Set(CodeOf(3), NameOf(3), "3");
        run.Cmd().Execute();
        EXPECT_EQ(run.Db().Query("SELECT Code, Name, Num FROM Dst ORDER BY rowid"),
                  ExpectedRows(1, 3));
        run.Set(CodeOf(4), NameOf(4), "4");
        run.Cmd().ExecuteDeferred(4);
        run.Cn().Close();
        EXPECT_EQ(run.Db().Query("SELECT Code, Name, Num FROM Dst ORDER BY rowid"),
                  ExpectedRows(1, 4));
    }
    TempSqliteDb db({kTable});
    {
        auto cn = std::make_unique<Connection>();
        cn->Open({.server = std::string("odbc:Driver={") + testing::kSqliteDriver +
                            "};NoCreat=1;Database=" + db.Path() + ";"});
        auto cmd = std::make_unique<Command>();
        cmd->SetActiveConnection(*cn);
        cmd->CommandText = "INSERT INTO Dst (Code) VALUES (?)";
        cmd->Parameters().Append(Command::CreateParameter("Code", adVarChar, 12));
        cmd->Parameters().Item(0).Value = "A";
        cmd->ExecuteDeferred(1);
        cmd.reset();
        EXPECT_EQ(db.Query("SELECT Code FROM Dst"), (std::vector<Row>{{"A"}}));
    }
}

}  // namespace
}  // namespace levelizer::database
