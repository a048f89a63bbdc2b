#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "database/odbc/OdbcBatchForm.h"
#include "database/odbc/OdbcRowStatement.h"

namespace levelizer::database {

// A batch as parameter arrays, bound column by column on the statement that runs single rows
// and run in one SQLExecute. Only success without information, or every row's own status a
// success, counts as written: a driver may go on past a refused row, and a value the database
// changed instead of refusing it refuses the batch too, whose rows then go one by one to find
// the row. A driver that refuses arrays, or takes them but tells nothing of their rows, closes
// the form.
class OdbcArrayForm : public OdbcBatchForm {
public:
    explicit OdbcArrayForm(const OdbcRowStatement& statement);

    // Read while a batch is in flight on the sending thread, which may close the form.
    bool Open() const override { return open_; }
    BatchTransaction Transaction() const override { return BatchTransaction::kNeeded; }
    BatchOutcome Send(OdbcPendingBatch& batch, std::optional<std::int64_t>& stored) override;

private:
    bool Execute(const OdbcBatch& batch, std::optional<std::int64_t>& stored);
    void ResetArrayAttributes() noexcept;

    const OdbcStatementHandle& statement_;
    std::shared_ptr<OdbcSession> session_;
    std::atomic<bool> open_ = true;
    std::vector<OdbcBatch::BoundArray> arrays_;  // the batch as bound; read during SQLExecute
    std::vector<SQLUSMALLINT> statuses_;         // each row's outcome, written by the driver
    SQLULEN processed_ = 0;                      // how many rows the driver went through
};

}  // namespace levelizer::database
