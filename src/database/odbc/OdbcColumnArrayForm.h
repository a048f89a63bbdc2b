#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "database/odbc/OdbcBatchForm.h"
#include "database/odbc/OdbcSession.h"
#include "database/odbc/PostgresArrayInsert.h"
#include "database/odbc/UnnestInsert.h"

namespace levelizer::database {

// A batch as one INSERT over an array for each column (UnnestInsert, PostgresArrayInsert), on
// PostgreSQL. The statement is prepared with the first batch, whose parameters give the
// arrays' types; where the output table's columns do not allow it, or the server will not take
// it, the form closes and the batches go in the next form. The batch is one statement, and in
// autocommit its own transaction: written whole or not at all, without the round trips of
// beginning and committing one around it.
class OdbcColumnArrayForm : public OdbcBatchForm {
public:
    // Nothing for a statement that is not an INSERT the form can write over arrays.
    static std::unique_ptr<OdbcColumnArrayForm> For(std::shared_ptr<OdbcSession> session,
                                                    const std::string& sql);

    bool Open() const override { return unnest_.has_value(); }
    BatchTransaction Transaction() const override { return BatchTransaction::kNone; }
    BatchOutcome Send(OdbcPendingBatch& batch, std::optional<std::int64_t>& stored) override;
    // Every row went in by itself, so it was the statement over arrays that the server or driver
    // would not take: the later batches go in the next form.
    void RowsWentOneByOne() override;

    // Whether the statement is prepared and the form open: batches can then be laid out ahead
    // (PostgresArrayInsert::LayOut) and sent on a thread of their own. Read while a batch is in
    // flight on the sending thread, which may close the form.
    bool Prepared() const { return prepared_; }

private:
    OdbcColumnArrayForm(std::shared_ptr<OdbcSession> session, UnnestInsert insert)
        : session_(std::move(session)), unnest_(std::move(insert)) {}

    std::shared_ptr<OdbcSession> session_;
    std::optional<UnnestInsert> unnest_;  // dropped when the form closes
    std::unique_ptr<PostgresArrayInsert> columnArrays_;
    std::atomic<bool> prepared_ = false;
};

}  // namespace levelizer::database
