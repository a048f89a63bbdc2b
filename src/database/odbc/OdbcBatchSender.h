#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "database/Parameter.h"
#include "database/odbc/OdbcArrayForm.h"
#include "database/odbc/OdbcBatchForm.h"
#include "database/odbc/OdbcColumnArrayForm.h"
#include "database/odbc/OdbcRowStatement.h"
#include "database/odbc/OdbcSession.h"

namespace levelizer::database {

// Where the statement's rows go into the database: one row at a time through the prepared
// statement, and a batch of kept rows in the first of the statement's forms that takes it.
// For an INSERT of one row of markers on PostgreSQL those are one INSERT over column arrays
// where the output table's column types allow (OdbcColumnArrayForm), else INSERTs of many rows
// (OdbcMultiRowForm), since psqlODBC sends parameter arrays row by row; on the other databases
// parameter arrays (OdbcArrayForm), where the driver takes them.
//
// A form whose statements are many goes in one transaction where the connection can hold one;
// a refused batch is rolled back whole and its rows sent again one by one, as a single row is
// sent, from the first row not written: the rows before the refused one stay, it and the rows
// after it are not written, and its own error is the one reported. A batch stopped by a lock
// held past the limit, or by a server that stopped answering, ends with that instead.
//
// Everything here but KeepsRows and SendsBehind belongs to the thread that sends: the caller of
// the pipeline (OdbcSendPipeline) reaches it only while no batch is in flight.
class OdbcBatchSender {
public:
    // `batchRows` is how many rows make a batch; 0 keeps none.
    OdbcBatchSender(std::shared_ptr<OdbcSession> session, const std::string& sql,
                    std::span<const Parameter> parameters, std::size_t batchRows);

    // Whether rows are kept to be sent as batches at all: a form that takes them is open.
    bool KeepsRows() const;
    // Whether batches are laid out ahead and sent on a thread of their own (see
    // OdbcColumnArrayForm::Prepared).
    bool SendsBehind() const { return columnArrays_ && columnArrays_->Prepared(); }

    // Sends the batch, which is empty afterwards whatever happens. RowError for a refused row.
    void Send(OdbcPendingBatch& batch);
    // Runs one row now (see OdbcRowStatement::Run).
    void RunRow(std::span<const Parameter> parameters, std::span<const std::string_view> values,
                std::optional<std::int64_t> row);

    std::optional<std::int64_t> RowsStored() const { return rowsStored_; }
    // How many statements carried many rows and went in.
    std::size_t BatchesSent() const;

private:
    BatchOutcome SendInTransaction(OdbcBatchForm& form, OdbcPendingBatch& batch);
    BatchOutcome SendAlone(OdbcBatchForm& form, OdbcPendingBatch& batch);
    void SendOneByOne(const OdbcBatch& batch, std::size_t first);

    OdbcRowStatement statement_;
    // The forms, in the order they are tried; those the statement has no use for are left out.
    std::unique_ptr<OdbcColumnArrayForm> columnArrays_;
    std::unique_ptr<OdbcBatchForm> multiRow_;
    std::unique_ptr<OdbcArrayForm> arrays_;
    std::vector<OdbcBatchForm*> forms_;
    // Whether a batch may go in a transaction: the connection has them and took the first.
    std::atomic<bool> transactions_;
    std::optional<std::int64_t> rowsStored_ = 0;
};

}  // namespace levelizer::database
