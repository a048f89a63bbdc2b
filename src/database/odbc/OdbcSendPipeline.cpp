#include "database/odbc/OdbcSendPipeline.h"

#include <exception>
#include <system_error>
#include <utility>

#include "database/odbc/PostgresArrayInsert.h"

namespace levelizer::database {

namespace {

// A batch is sent early rather than let its arrays grow past this: each value takes the space
// of its column's longest, so one long value would otherwise cost a thousand times its size.
constexpr std::size_t kBatchBytes = std::size_t{16} << 20;

}  // namespace

OdbcSendPipeline::OdbcSendPipeline(std::shared_ptr<OdbcSession> session, const std::string& sql,
                                   std::span<const Parameter> parameters, std::size_t batchRows)
    : sender_(session, sql, parameters, batchRows),
      batchRows_(batchRows),
      kept_(session->TextValues()),
      handOver_(1, session->TextValues()) {}

OdbcSendPipeline::~OdbcSendPipeline() {
    if (!thread_.joinable()) return;
    handOver_.End({BlockStreamEnd::Kind::kDone, 0, {}, {}});
    thread_.join();
}

void OdbcSendPipeline::Keep(std::span<const Parameter> parameters,
                            std::span<const std::string_view> values, std::int64_t row) {
    if (!kept_.Empty() && (!kept_.Takes(parameters) || kept_.ArrayBytesWith(values) > kBatchBytes))
        Send();
    kept_.Add(parameters, values, row);
    if (kept_.Rows() >= batchRows_) Send();
}

void OdbcSendPipeline::Send() {
    // Laid out here while the batch before may still be in flight: the conversion of one
    // overlaps the server's work on the other.
    const bool behind = sender_.SendsBehind() && !kept_.Empty();
    if (behind) PostgresArrayInsert::LayOut(kept_, keptLiterals_);
    Idle();
    if (kept_.Empty()) return;
    OdbcPendingBatch& batch = *here_;
    std::swap(kept_, batch.rows);
    // The batch before may have closed the column-array form meanwhile.
    batch.laidOut = behind && sender_.SendsBehind();
    if (batch.laidOut) {
        std::swap(keptLiterals_, batch.literals);
        if (StartThread()) {
            handOver_.Hand(std::exchange(here_, nullptr));
            return;
        }
    }
    sender_.Send(batch);
}

OdbcPendingBatch& OdbcSendPipeline::Returned() const {
    if (!here_) here_ = handOver_.TakeEmpty();
    return *here_;
}

OdbcBatchSender& OdbcSendPipeline::Idle() {
    OdbcPendingBatch& batch = Returned();
    if (batch.failure) {
        // The rows kept after a refused one are not written.
        kept_.Clear();
        std::rethrow_exception(std::exchange(batch.failure, nullptr));
    }
    return sender_;
}

const OdbcBatchSender& OdbcSendPipeline::Settled() const {
    Returned();
    return sender_;
}

bool OdbcSendPipeline::StartThread() {
    if (thread_.joinable()) return true;
    try {
        thread_ = std::jthread([this] { SendHandedBatches(); });
        return true;
    } catch (const std::system_error&) {
        return false;  // no thread to be had: the batch goes now
    }
}

void OdbcSendPipeline::SendHandedBatches() {
    while (OdbcPendingBatch* batch = handOver_.TakeReady()) {
        try {
            sender_.Send(*batch);
        } catch (...) {
            batch->failure = std::current_exception();
        }
        handOver_.GiveBack(batch);
    }
}

}  // namespace levelizer::database
