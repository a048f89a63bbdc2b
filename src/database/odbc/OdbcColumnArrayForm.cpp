/*
 * Sends a whole batch as one statement over column arrays, prepared at the first Send, when the
 * parameter layout is known, and reused afterwards. Emptying unnest_ makes Send turn down every
 * later batch.
 */
#include "database/odbc/OdbcColumnArrayForm.h"

#include <utility>

#include "database/odbc/OdbcRowCount.h"

namespace levelizer::database {

// Null where the statement does not suit; the sender then leaves this form out.
std::unique_ptr<OdbcColumnArrayForm> OdbcColumnArrayForm::For(std::shared_ptr<OdbcSession> session,
                                                              const std::string& sql) {
    auto insert = UnnestInsert::From(sql);
    if (!insert) return nullptr;
    return std::unique_ptr<OdbcColumnArrayForm>(
        new OdbcColumnArrayForm(std::move(session), std::move(*insert)));
}

BatchOutcome OdbcColumnArrayForm::Send(OdbcPendingBatch& batch,
                                       std::optional<std::int64_t>& stored) {
    if (!unnest_) return BatchOutcome::NotSent();
    if (!columnArrays_) {
        columnArrays_ = PostgresArrayInsert::Prepare(session_, *unnest_, batch.rows.Layout());
        if (!columnArrays_) {
            unnest_.reset();
            return BatchOutcome::NotSent();
        }
        prepared_ = true;
    }
    // Lowers the flag as it reads it, so that literals laid out ahead serve one batch only.
    if (!std::exchange(batch.laidOut, false))
        PostgresArrayInsert::LayOut(batch.rows, batch.literals);
    // A refused batch has written nothing, and its rows go one by one, as a refused array's do.
    std::optional<std::int64_t> rows = 0;
    // Counted apart, so a refused batch adds nothing to the caller's total.
    if (!columnArrays_->Execute(batch.rows, batch.literals, rows)) return BatchOutcome::Refused(0);
    AddStoredRows(stored, rows);
    ++statementsSent_;
    return BatchOutcome::Written();
}

void OdbcColumnArrayForm::RowsWentOneByOne() {
    prepared_ = false;
    unnest_.reset();
}

}  // namespace levelizer::database
