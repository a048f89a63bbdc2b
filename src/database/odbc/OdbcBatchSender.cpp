#include "database/odbc/OdbcBatchSender.h"

#include "database/RowError.h"
#include "database/odbc/OdbcMultiRowForm.h"
#include "database/odbc/OdbcRowCount.h"
#include "database/odbc/OdbcTransaction.h"
#include "platform/Error.h"

namespace levelizer::database {

OdbcBatchSender::OdbcBatchSender(std::shared_ptr<OdbcSession> session, const std::string& sql,
                                 std::span<const Parameter> parameters, std::size_t batchRows)
    : statement_(session, sql, parameters.size()), transactions_(statement_.HasTransactions()) {
    if (batchRows > 1 && session->IsPostgres()) {
        // psqlODBC takes parameter arrays but sends them one row per round trip; one INSERT of
        // many rows goes in one. The other drivers at hand send arrays whole (MariaDB's was
        // measured faster with arrays than with INSERTs of many rows), so they keep them.
        multiRow_ = OdbcMultiRowForm::For(statement_, sql, parameters.size(), batchRows);
        // Column arrays are sent only where the server has transactions: a batch they carry
        // must be taken back whole when one of its rows is refused.
        if (!parameters.empty() && transactions_)
            columnArrays_ = OdbcColumnArrayForm::For(session, sql);
    }
    // A refused array is rolled back before its rows go again one by one, since a driver may go
    // on past a refused row: without transactions that cannot be done, so every row goes at
    // once.
    if (!multiRow_ && batchRows > 0 && transactions_)
        arrays_ = std::make_unique<OdbcArrayForm>(statement_);
    for (OdbcBatchForm* form : {static_cast<OdbcBatchForm*>(columnArrays_.get()), multiRow_.get(),
                                static_cast<OdbcBatchForm*>(arrays_.get())})
        if (form) forms_.push_back(form);
}

bool OdbcBatchSender::KeepsRows() const {
    return multiRow_ || (arrays_ && arrays_->Open() && transactions_);
}

std::size_t OdbcBatchSender::BatchesSent() const {
    std::size_t sent = 0;
    for (const OdbcBatchForm* form : forms_) sent += form->StatementsSent();
    return sent;
}

void OdbcBatchSender::RunRow(std::span<const Parameter> parameters,
                             std::span<const std::string_view> values,
                             std::optional<std::int64_t> row) {
    AddStoredRows(rowsStored_, statement_.Run(parameters, values, row));
}

void OdbcBatchSender::Send(OdbcPendingBatch& pending) {
    OdbcBatch& batch = pending.rows;
    if (batch.Empty()) return;
    struct Forget {
        OdbcBatch& batch;
        ~Forget() { batch.Clear(); }
    } forget{batch};
    OdbcSession& session = *statement_.Session();
    const auto watch = [&] {
        try {
            return session.Watch(WaitKind::kWrite, "writing the batch of records " +
                                                       std::to_string(batch.Tag(0)) + " to " +
                                                       std::to_string(batch.Tag(batch.Rows() - 1)));
        } catch (const Error& error) {
            throw RowError(batch.Tag(0), error);  // given up before: the batch is not sent
        }
    }();
    for (OdbcBatchForm* form : forms_) {
        if (!form->Open()) continue;
        const BatchTransaction transaction = form->Transaction();
        if (transaction == BatchTransaction::kNeeded && !transactions_) continue;
        const BatchOutcome outcome = transaction != BatchTransaction::kNone && transactions_
                                         ? SendInTransaction(*form, pending)
                                         : SendAlone(*form, pending);
        switch (outcome.kind) {
            case BatchOutcome::Kind::kWritten:
                return;
            case BatchOutcome::Kind::kRefused:
                SendOneByOne(batch, outcome.from);
                form->RowsWentOneByOne();
                return;
            case BatchOutcome::Kind::kNotSent:
                break;
        }
    }
    SendOneByOne(batch, 0);
}

BatchOutcome OdbcBatchSender::SendAlone(OdbcBatchForm& form, OdbcPendingBatch& batch) {
    // Each statement that went in stays written, whatever happens to the ones after it.
    std::optional<std::int64_t> stored = 0;
    const BatchOutcome outcome = form.Send(batch, stored);
    AddStoredRows(rowsStored_, stored);
    return outcome;
}

BatchOutcome OdbcBatchSender::SendInTransaction(OdbcBatchForm& form, OdbcPendingBatch& batch) {
    OdbcSession& session = *statement_.Session();
    const SQLHDBC connection = session.Connection();
    OdbcTransaction transaction(connection);
    if (!transaction.Held()) {
        // This batch goes one by one; later ones go without a transaction, where they can.
        transactions_ = false;
        return BatchOutcome::Refused(0);
    }
    std::optional<std::int64_t> stored = 0;
    BatchOutcome outcome = form.Send(batch, stored);
    bool written = outcome.kind == BatchOutcome::Kind::kWritten;
    // A commit that fails wrote nothing; the rows going one by one show which one fails.
    if (written && !transaction.Commit()) written = false;
    if (written) AddStoredRows(rowsStored_, stored);
    const std::int64_t tag = batch.rows.Tag(0);
    if (!written && !transaction.RollBack())
        throw RowError(tag, session.Failure("the ODBC driver could not roll back a batch of rows",
                                            SQL_HANDLE_DBC, connection));
    if (!transaction.ReturnToAutocommit()) {
        Error error =
            session.Failure("the ODBC driver could not return to autocommit after a batch",
                            SQL_HANDLE_DBC, connection);
        if (written) throw error;
        throw RowError(tag, error);
    }
    if (written) return outcome;
    // Whatever of the batch went in was rolled back with the rest.
    return outcome.kind == BatchOutcome::Kind::kNotSent ? outcome : BatchOutcome::Refused(0);
}

void OdbcBatchSender::SendOneByOne(const OdbcBatch& batch, std::size_t first) {
    OdbcSession& session = *statement_.Session();
    // A batch that a lock held past the limit stopped, or a server that stopped answering,
    // would only stop each row again.
    if (auto stop = session.TakeStop()) throw RowError(batch.Tag(first), *stop);
    for (std::size_t row = first; row < batch.Rows(); ++row) {
        try {
            session.Answered();
            AddStoredRows(rowsStored_, statement_.RunKept(batch, row));
        } catch (const Error& error) {
            throw RowError(batch.Tag(row), error);
        }
    }
}

}  // namespace levelizer::database
