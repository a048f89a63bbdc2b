#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/Parameter.h"
#include "database/odbc/OdbcBatch.h"
#include "database/odbc/OdbcSession.h"

namespace levelizer::database {

// A statement prepared once and run one row at a time. The parameters are bound by position, in
// the order the command appended them, each with the SQL type its DataType code gives; the
// values travel as text and the driver converts them. A row goes in a transaction of its own
// where the connection has transactions, so that a value the database changed instead of
// refusing it (see OdbcAlteredValue) refuses the row with nothing of it written.
//
// Preparing asks for the result's shape at once, so that a driver that only parses at
// execution refuses a missing table or column now rather than at the first row.
class OdbcRowStatement {
public:
    // `markers` is how many parameters the command has; a driver that counts the statement's
    // markers and finds another number refuses the statement now.
    OdbcRowStatement(std::shared_ptr<OdbcSession> session, const std::string& sql,
                     std::size_t markers);

    const std::shared_ptr<OdbcSession>& Session() const { return session_; }
    const OdbcStatementHandle& Handle() const { return statement_; }
    // Whether the connection has transactions.
    bool HasTransactions() const { return transactions_; }

    // Runs one row of these values (UTF-8, NullValue() for NULL) now, watched as the row of
    // record `row`, or as the statement itself without one. The rows the database reports
    // stored; nothing where it does not tell. Throws Error when the row is refused.
    std::optional<std::int64_t> Run(std::span<const Parameter> parameters,
                                    std::span<const std::string_view> values,
                                    std::optional<std::int64_t> row);
    // Runs row `row` of a batch, whose values are in the driver's form already, under the watch
    // its sender keeps.
    std::optional<std::int64_t> RunKept(const OdbcBatch& batch, std::size_t row);

private:
    void CheckPreparedStatement() const;
    // The values of one row in `values_`, in the form of each parameter (ParameterForm).
    void Convert(std::span<const Parameter> parameters, std::span<const std::string_view> values);
    // Binds the row in `values_` and runs it, refusing it (Error) where the database changed a
    // value instead.
    std::optional<std::int64_t> BindAndRun(std::span<const Parameter> layout);
    void DiscardResults(std::optional<std::int64_t>& stored);

    std::shared_ptr<OdbcSession> session_;
    OdbcStatementHandle statement_;
    bool transactions_ = false;
    // The values of the current row; the driver reads them during SQLExecute.
    std::vector<std::string> values_;
    std::vector<bool> nulls_;  // which of them go as NULL
    std::vector<SQLLEN> lengths_;
    std::u16string scratch_;
};

}  // namespace levelizer::database
