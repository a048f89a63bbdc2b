#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/Backend.h"
#include "database/odbc/OdbcSendPipeline.h"
#include "database/odbc/OdbcSession.h"

namespace levelizer::database {

// How many rows ExecuteDeferred keeps before it sends them: one round trip for that many rows,
// and memory for that many rows' values.
inline constexpr std::size_t kOdbcBatchRows = 1000;

// A statement prepared once and executed once per row (see OdbcRowStatement), whose rows given
// to ExecuteDeferred are kept and sent together in batches (see OdbcBatchSender for how, and
// OdbcSendPipeline for the thread a batch may go on). A refusal of a batch sent on its own
// thread comes out of the next call that sends (ExecuteDeferred when the next batch is full,
// Flush, Execute), and the rows kept since are dropped with it. Flush and Execute return only
// once everything before them is written; RowsStored waits for the batch in flight. The session
// must not be used by anyone else while a batch is in flight (the program's runs write through
// one statement at a time).
class OdbcStatement : public BackendStatement, private OdbcRowKeeper {
public:
    // `batchRows` is how many rows ExecuteDeferred keeps before it sends them; 0 sends each row
    // at once.
    OdbcStatement(std::shared_ptr<OdbcSession> session, const std::string& sql,
                  std::span<const Parameter> parameters, std::size_t batchRows = kOdbcBatchRows);
    // Sends the rows still kept; a failure can no longer be told to anyone.
    ~OdbcStatement() override;

    void Execute(std::span<const Parameter> parameters) override;
    void ExecuteDeferred(std::span<const Parameter> parameters, std::int64_t row) override;
    // The values are converted as they are kept, so views cost no copy of their own.
    bool BindsViews() const override { return true; }
    void ExecuteDeferred(std::span<const Parameter> parameters,
                         std::span<const std::string_view> values, std::int64_t row) override;
    void Flush() override { SendAll(); }
    std::optional<std::int64_t> RowsStored() const override;

    // How many statements carried many rows (an array, or an INSERT of many rows): what tells a
    // driver that takes them from one that has every row sent one by one.
    std::size_t BatchesSent() const;

private:
    void SendKeptRows() noexcept override;
    void CheckCount(std::span<const Parameter> parameters) const;
    // The parameters' own values as views, in `views_`.
    std::span<const std::string_view> ViewsOf(std::span<const Parameter> parameters);
    // One row now, after the rows kept before it.
    void ExecuteNow(std::span<const Parameter> parameters, std::span<const std::string_view> values,
                    std::optional<std::int64_t> row);
    // Sends the kept rows and waits until they are written; RowError for a refused one.
    void SendAll();

    std::shared_ptr<OdbcSession> session_;
    std::size_t markers_;
    std::vector<std::string_view> views_;
    OdbcSendPipeline pipeline_;
};

}  // namespace levelizer::database
