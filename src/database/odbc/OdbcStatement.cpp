/*
 * Checks each call and hands its values to the send pipeline, which keeps deferred rows for a
 * batch. A row to be run at once first drives out the rows kept before it, so rows go out in the
 * order they were given. The session holds a pointer to the statement from construction to
 * destruction, to have kept rows sent before it disconnects.
 */
#include "database/odbc/OdbcStatement.h"

#include "platform/Error.h"

namespace levelizer::database {

OdbcStatement::OdbcStatement(std::shared_ptr<OdbcSession> session, const std::string& sql,
                             std::span<const Parameter> parameters, std::size_t batchRows)
    : session_(session),
      markers_(parameters.size()),
      pipeline_(session, sql, parameters, batchRows) {
    // Registered last: if building the pipeline throws, the destructor does not run and nothing
    // would take the pointer out of the session again.
    session_->Register(this);
}

OdbcStatement::~OdbcStatement() {
    SendKeptRows();
    session_->Unregister(this);
}

void OdbcStatement::SendKeptRows() noexcept {
    try {
        // The batch in flight first, whatever is kept: no batch may be in flight after this.
        pipeline_.Idle();
        // Disconnect calls this while the session still counts as connected; once it is closed,
        // the destructor's call sends nothing.
        if (pipeline_.HasKept() && session_->Connected()) SendAll();
    } catch (...) {
        // Nobody is left to tell; the rows before the refused one are written.
    }
    pipeline_.Settled();
}

void OdbcStatement::CheckCount(std::span<const Parameter> parameters) const {
    if (parameters.size() != markers_)
        throw Error(Error::kDatabase, "the command was prepared with " + std::to_string(markers_) +
                                          " parameters but now has " +
                                          std::to_string(parameters.size()));
}

// The span points into views_, so it holds only until the next call refills them.
std::span<const std::string_view> OdbcStatement::ViewsOf(std::span<const Parameter> parameters) {
    views_.clear();
    for (const Parameter& p : parameters) views_.emplace_back(ValueView(p));
    return views_;
}

void OdbcStatement::Execute(std::span<const Parameter> parameters) {
    ExecuteNow(parameters, ViewsOf(parameters), std::nullopt);
}

// Both checks come before the send, so a wrong parameter count throws with the kept rows still
// kept.
void OdbcStatement::ExecuteNow(std::span<const Parameter> parameters,
                               std::span<const std::string_view> values,
                               std::optional<std::int64_t> row) {
    session_->RequireConnected("run the statement");
    CheckCount(parameters);
    SendAll();  // the rows handed over before this one go first
    pipeline_.Idle().RunRow(parameters, values, row);
}

void OdbcStatement::ExecuteDeferred(std::span<const Parameter> parameters, std::int64_t row) {
    ExecuteDeferred(parameters, ViewsOf(parameters), row);
}

void OdbcStatement::ExecuteDeferred(std::span<const Parameter> parameters,
                                    std::span<const std::string_view> values, std::int64_t row) {
    if (!pipeline_.KeepsRows()) {
        ExecuteNow(parameters, values, row);
        return;
    }
    session_->RequireConnected("run the statement");
    CheckCount(parameters);
    pipeline_.Keep(parameters, values, row);
}

void OdbcStatement::SendAll() {
    pipeline_.Send();
    pipeline_.Idle();
}

// Sends nothing itself: rows still kept stay kept.
std::optional<std::int64_t> OdbcStatement::RowsStored() const {
    return pipeline_.Settled().RowsStored();
}

std::size_t OdbcStatement::BatchesSent() const {
    return pipeline_.Settled().BatchesSent();
}

}  // namespace levelizer::database
