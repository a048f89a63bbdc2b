// The write batches of the SQLite backend, seen from another connection: rows become visible
// only when their batch is committed.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "database/Command.h"
#include "database/Connection.h"
#include "database/TempSqliteDb.h"
#include "database/sqlite/SqliteSession.h"

namespace levelizer {
namespace {

using database::Command;
using database::sqlite::SqliteSession;
using testing::TempSqliteDb;

TEST(SqliteBatches, GrowFromTheFirstBatchUpToTheLargest) {
    TempSqliteDb db({"CREATE TABLE Dst (Code VARCHAR(30))"});
    auto cn = db.Connect();
    Command insert;
    insert.SetActiveConnection(*cn);
    insert.CommandText = "INSERT INTO [Dst] ([Code]) VALUES (?)";
    insert.Parameters().Append(Command::CreateParameter("Code", database::adVarChar, 30));
    long written = 0;
    auto writeUpTo = [&](long rows) {
        for (; written < rows; ++written) {
            insert.Parameters().Item(0).Value = "K" + std::to_string(written);
            insert.Execute();
        }
    };
    auto committed = [&] { return std::stol(db.QueryText("SELECT count(*) FROM Dst")); };

    long batch = SqliteSession::kRowsPerBatch;
    long committedSoFar = 0;
    // Two batches of the largest size show that the growth stops there.
    for (int largest = 0; largest < 2;) {
        SCOPED_TRACE("the batch of " + std::to_string(batch) + " rows after " +
                     std::to_string(committedSoFar));
        writeUpTo(committedSoFar + batch - 1);
        EXPECT_EQ(committed(), committedSoFar) << "committed before the batch was full";
        writeUpTo(committedSoFar + batch);
        EXPECT_EQ(committed(), committedSoFar + batch) << "not committed when full";
        committedSoFar += batch;
        if (batch == SqliteSession::kLargestBatch) ++largest;
        batch = std::min<long>(2 * batch, SqliteSession::kLargestBatch);
    }
    // Closing keeps the rows of the open batch.
    writeUpTo(committedSoFar + 7);
    cn->Close();
    EXPECT_EQ(committed(), committedSoFar + 7);
}

}  // namespace
}  // namespace levelizer
