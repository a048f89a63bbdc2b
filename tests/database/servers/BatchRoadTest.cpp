// Rows handed to the program's own insert statement on the test server, batch by batch: each
// batch goes in one statement (PostgreSQL: one INSERT over column arrays, MariaDB: parameter
// arrays), every value arrives as it was given, and a refused row leaves exactly the rows
// before it, whatever batches were kept or in flight after it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/Command.h"
#include "database/Connection.h"
#include "database/RowError.h"
#include "database/odbc/OdbcConnection.h"
#include "database/odbc/OdbcStatement.h"
#include "database/servers/ServerRun.h"

namespace levelizer::testing {
namespace {

using database::adInteger;
using database::adVarChar;
using database::adVarWChar;
using database::Parameter;

std::string CodeOf(long row) {
    return "R" + std::to_string(row);
}

// Values that a list of values must escape or could take for something else, of many lengths
// and beyond ASCII.
std::string NameOf(long row) {
    static const char* const kKinds[] = {"say \"hi\"",    "C:\\dir\\",       "{x,y}", "NULL",    "",
                                         " lead, trail ", "line\nnext\ttab", "\\\"",  "Zürich 🌲"};
    return kKinds[row % std::size(kKinds)] + std::string(static_cast<std::size_t>(row % 37), 'n');
}

class BatchRoad : public ::testing::Test {
protected:
    BatchRoad() : sql_(ServerConnection()) {
        const std::string dst = CurrentServer().Quote("Dst");
        sql_.Exec({"DROP TABLE IF EXISTS " + dst,
                   "CREATE TABLE " + dst + " (" + CurrentServer().SequenceColumn() + ", " +
                       Q("Code") + " VARCHAR(12), " + Q("Name") + " VARCHAR(80), " + Q("Num") +
                       " INTEGER, " + Q("Pad") + " CHAR(3), " + Q("Note") + " TEXT, CHECK (" +
                       Q("Code") + " <> 'R1500'))"});
        cn_.Open({.server = ServerSource(CurrentServer().PasswordLogin() +
                                         "Database=" + CurrentServer().Database() + ";")});
        dynamic_cast<database::OdbcConnection&>(cn_.Backend()).SetBatchRows(1000);
        parameters_ = {database::Command::CreateParameter("Code", adVarChar, 12),
                       database::Command::CreateParameter("Name", adVarWChar),
                       database::Command::CreateParameter("Num", adInteger),
                       database::Command::CreateParameter("Pad", adVarChar, 3),
                       database::Command::CreateParameter("Note", adVarChar)};
    }
    static std::string Q(const char* name) { return CurrentServer().Quote(name); }

    ServerSql sql_;
    database::Connection cn_;
    std::vector<Parameter> parameters_;
};

// A value the server cuts to fit instead of refusing it (MariaDB without strict mode) refuses
// its row as the CHECK does: the server tells only in its list of warnings, the batch is rolled
// back and goes again one by one, and the row that brought it is not written either.
TEST_F(BatchRoad, EachBatchInOneStatementUpToTheBatchWithARefusedRow) {
    struct Case {
        long rows;
        long refused;  // the row the CHECK refuses, or whose Code is too long; 0: none
        std::size_t batches;
        bool cutToFit;  // the server cuts a value too long instead of refusing it
        const char* says;
    } cases[] = {{1400, 0, 2, false, ""},
                 {2500, 1500, 1, false, "could not run the statement"},
                 {2500, 1500, 1, true, "changed a value of the row instead of refusing it"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        if (c.cutToFit && CurrentServer().Name() != "MariaDB") continue;
        if (c.cutToFit) cn_.Backend().Prepare("SET SESSION sql_mode = ''", {})->Execute({});
        sql_.Exec({"DELETE FROM " + Q("Dst")});
        auto statement = cn_.Backend().Prepare(
            "INSERT INTO [Dst] ([Code], [Name], [Num], [Pad], [Note]) VALUES (?, ?, ?, ?, ?)",
            parameters_);
        long reported = 0;
        try {
            for (long row = 1; row <= c.rows; ++row) {
                parameters_[0].Value = row != c.refused ? CodeOf(row)
                                       : c.cutToFit     ? "R1500 and then some"
                                                        : "R1500";
                parameters_[1].Value = NameOf(row);
                parameters_[2].Value = std::to_string(row - 700);
                parameters_[3].Value = row % 2 ? "ab" : "";
                parameters_[4].Value = NameOf(row + 3);
                statement->ExecuteDeferred(parameters_, row);
            }
            statement->Flush();
        } catch (const database::RowError& error) {
            reported = static_cast<long>(error.Row());
            EXPECT_THAT(error.what(), ::testing::HasSubstr(c.says));
        }
        EXPECT_EQ(reported, c.refused);
        EXPECT_EQ(dynamic_cast<database::OdbcStatement&>(*statement).BatchesSent(), c.batches);
        // Dropped first, as a run that stops drops it: nothing kept after the refused row may
        // be sent then either.
        statement.reset();

        const auto rows =
            sql_.Rows("SELECT " + Q("Code") + ", " + Q("Name") + ", " + Q("Num") + ", " + Q("Pad") +
                      ", " + Q("Note") + " FROM " + Q("Dst") + " ORDER BY Seq");
        // PostgreSQL gives a CHAR column back padded to its width, MariaDB without the blanks.
        const bool padded = CurrentServer().Name() == "PostgreSQL";
        const long written = c.refused ? c.refused - 1 : c.rows;
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(written));
        for (long row = 1; row <= written; ++row) {
            const ServerSql::Row want = {CodeOf(row), NameOf(row), std::to_string(row - 700),
                                         row % 2 ? (padded ? "ab " : "ab") : (padded ? "   " : ""),
                                         NameOf(row + 3)};
            ASSERT_EQ(rows[static_cast<std::size_t>(row - 1)], want) << "row " << row;
        }
    }
}

}  // namespace
}  // namespace levelizer::testing
