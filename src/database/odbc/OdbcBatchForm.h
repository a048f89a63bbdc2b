#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "database/odbc/OdbcBatch.h"

namespace levelizer::database {

// A batch of kept rows on its way to the database: the rows, their values laid out as column
// arrays where that was done ahead of sending, and what sending them threw.
struct OdbcPendingBatch {
    explicit OdbcPendingBatch(TextForm textValues) : rows(textValues) {}

    OdbcBatch rows;
    std::vector<std::string> literals;  // see PostgresArrayInsert::LayOut
    bool laidOut = false;               // `literals` hold these rows
    std::exception_ptr failure;         // set where the batch was sent on a thread of its own
};

// What became of a batch offered to a form.
struct BatchOutcome {
    enum class Kind {
        kWritten,  // every row went in
        kRefused,  // a statement was refused: the rows from `from` on were not written
        kNotSent,  // the form does not take the batch; nothing was sent
    };
    Kind kind = Kind::kNotSent;
    std::size_t from = 0;

    static BatchOutcome Written() { return {Kind::kWritten, 0}; }
    static BatchOutcome Refused(std::size_t from) { return {Kind::kRefused, from}; }
    static BatchOutcome NotSent() { return {Kind::kNotSent, 0}; }
};

// What a form's batch needs of a transaction around it.
enum class BatchTransaction {
    kNone,    // one statement, atomic by itself
    kWanted,  // many statements, each atomic; in one transaction they cost one commit, not one each
    kNeeded,  // a refused batch must be rolled back whole, since a driver may go on past a row
};

// One way of sending a batch of kept rows in few statements (OdbcBatchSender tries its forms in
// turn). A form says what it did; the sender holds the transaction, if any, and sends the rows
// of a refused batch one by one, so that the row at fault is found and named.
class OdbcBatchForm {
public:
    virtual ~OdbcBatchForm() = default;

    // Whether the form still takes batches: a form closes for good where the driver or the
    // database turns out not to take its statements.
    virtual bool Open() const = 0;
    virtual BatchTransaction Transaction() const = 0;
    // Sends the batch, adding to `stored` the rows that the database reports stored by every
    // statement that went in.
    virtual BatchOutcome Send(OdbcPendingBatch& batch, std::optional<std::int64_t>& stored) = 0;
    // Every row of a batch this form had refused went in one by one: the database would not
    // take the form's statement, not a row.
    virtual void RowsWentOneByOne() {}
    // How many of its statements carried many rows and went in.
    std::size_t StatementsSent() const { return statementsSent_; }

protected:
    std::size_t statementsSent_ = 0;
};

}  // namespace levelizer::database
