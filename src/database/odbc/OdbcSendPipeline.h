#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "database/Parameter.h"
#include "database/odbc/OdbcBatch.h"
#include "database/odbc/OdbcBatchForm.h"
#include "database/odbc/OdbcBatchSender.h"
#include "platform/BlockHandOver.h"

namespace levelizer::database {

// The rows a statement keeps and the batch it sends, on their way to the database. The caller
// keeps rows; a full batch is handed over and goes on a thread of its own where the sender
// takes batches laid out ahead (OdbcBatchSender::SendsBehind), so that the server's work on one
// overlaps the conversion and laying out of the next, and at once on the caller's thread
// otherwise. At most one batch is in flight.
//
// Who may touch what: the kept rows are the caller's. The batch in flight, and the sender with
// every handle it sends through, are the sending thread's from the moment the batch is handed
// over until it comes back through the hand-over; the caller reaches the sender only through
// Idle and Settled, which wait for that first. A refusal on the sending thread travels back
// with its batch and comes out of the caller's next call that sends, or of Idle.
class OdbcSendPipeline {
public:
    // `batchRows` is how many rows Keep keeps before it sends them.
    OdbcSendPipeline(std::shared_ptr<OdbcSession> session, const std::string& sql,
                     std::span<const Parameter> parameters, std::size_t batchRows);
    // The batch in flight is finished first; a failure of it can no longer be told.
    ~OdbcSendPipeline();
    OdbcSendPipeline(const OdbcSendPipeline&) = delete;
    OdbcSendPipeline& operator=(const OdbcSendPipeline&) = delete;

    // Whether rows are kept at all (OdbcBatchSender::KeepsRows); safe while a batch is in flight.
    bool KeepsRows() const { return sender_.KeepsRows(); }
    bool HasKept() const { return !kept_.Empty(); }

    // Keeps a row for the next batch: sends the kept rows first where they cannot take it (other
    // parameters, or arrays that would grow too large), and all of them once the batch is full.
    // RowError as Send; a plain Error for values that cannot be kept, the kept rows left as
    // they were.
    void Keep(std::span<const Parameter> parameters, std::span<const std::string_view> values,
              std::int64_t row);
    // Hands the kept rows over to be sent and forgets them, whatever happens. RowError for a
    // refused row of the batch before, whose failure comes out here, or of these rows where
    // they go at once.
    void Send();
    // Waits for the batch in flight, if any; its failure is thrown once, and the rows kept
    // since are dropped then, as rows after a refused one are. The sender is then the caller's
    // until the next Send.
    OdbcBatchSender& Idle();
    // The same wait, leaving the failure for Idle.
    const OdbcBatchSender& Settled() const;

private:
    // The one batch, back from the sending thread.
    OdbcPendingBatch& Returned() const;
    bool StartThread();
    void SendHandedBatches();

    OdbcBatchSender sender_;
    std::size_t batchRows_;
    OdbcBatch kept_;
    std::vector<std::string> keptLiterals_;  // kept_ laid out ahead, while the batch before goes
    // One batch, so that handing one over waits for the one before: the caller holds it
    // (`here_`) while nothing is in flight.
    mutable BlockHandOver<OdbcPendingBatch> handOver_;
    mutable OdbcPendingBatch* here_ = nullptr;
    std::jthread thread_;  // last: joined before anything it uses is destroyed
};

}  // namespace levelizer::database
