#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "database/Backend.h"
#include "database/odbc/MultiRowInsert.h"
#include "database/odbc/OdbcBatch.h"
#include "database/odbc/OdbcSession.h"
#include "database/odbc/PostgresArrayInsert.h"
#include "database/odbc/UnnestInsert.h"

namespace levelizer::database {

// How many rows ExecuteDeferred keeps before it sends them: one round trip for that many rows,
// and memory for that many rows' values.
inline constexpr std::size_t kOdbcBatchRows = 1000;

// A statement prepared once and executed once per row. The parameters are bound by position,
// in the order the command appended them, each with the SQL type its DataType code gives; the
// values travel as text and the driver converts them.
//
// Rows given to ExecuteDeferred are kept and sent together, in a transaction of their own
// where the driver has transactions. For an INSERT of one row of markers on PostgreSQL they go
// as one INSERT over column arrays (see UnnestInsert) where the output table's column types
// allow, else as INSERTs of many rows (see MultiRowInsert), one round trip each, since psqlODBC
// sends parameter arrays row by row; otherwise they go as parameter arrays, where the driver
// takes them. When any row of such a batch fails, the whole batch is rolled back (a driver may
// go on past a failed row) and sent again row by row in autocommit, as Execute sends a row, up
// to the first row that fails: the rows before it stay, it and the rows after it are not
// written, and its own error is the one reported.
//
// Over column arrays a batch is sent on a thread of its own while the caller goes on handing
// rows over: its refusal then comes out of the next call that sends (ExecuteDeferred when the
// next batch is full, Flush, Execute), and the rows kept since are dropped with it. Flush and
// Execute return only once everything before them is written; RowsStored waits for the batch
// in flight. The session must not be used by anyone else while a batch is in flight (the
// program's runs write through one statement at a time).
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
    void CheckPreparedStatement() const;
    void SendKeptRows() noexcept override;
    void CheckCount(std::span<const Parameter> parameters) const;
    // The parameters' own values as views, in `views_`.
    std::span<const std::string_view> ViewsOf(std::span<const Parameter> parameters);
    // One row now: the values go to `values_`, then BindAndRun.
    void ExecuteNow(std::span<const Parameter> parameters, std::span<const std::string_view> values,
                    std::optional<std::int64_t> row);
    void Convert(std::span<const Parameter> parameters, std::span<const std::string_view> values);
    // Binds the row in `values_` and runs it, refusing it (Error) where the database changed a
    // value instead (see OdbcAlteredValue).
    void BindAndRun(std::span<const Parameter> layout);
    // Commits or rolls back the transaction a row was sent in, and returns to autocommit.
    void EndRowTransaction(bool commit);
    void DiscardResults(std::optional<std::int64_t>& stored);

    // Hands the kept rows over to be sent (see Send) and forgets them, whatever happens;
    // RowError for a refused row of the batch sent before, whose failure comes out here.
    void Send();
    // Sends the kept rows and waits until they are written; RowError for a refused one.
    void SendAll();
    // Waits for the batch in flight, if any; its failure is thrown once, and the rows kept
    // since are dropped then, as rows after a refused one are.
    void FinishSending();
    // The same wait, leaving the failure for FinishSending.
    void WaitForSending() const;
    // Sends the batch in `sending_` and forgets it; RowError for a refused row.
    void SendBatch();
    // True when every kept row was written and committed; false when none was (the batch was
    // rolled back, or the driver cannot send arrays) and the rows are to go one by one.
    bool SendAsArray();
    bool ExecuteArray();
    void ResetArrayAttributes() noexcept;
    void SendOneByOne(std::size_t first = 0);
    // Sends the kept rows as one INSERT over column arrays; false when that road is closed
    // (the rows are not sent then). RowError for a refused row.
    bool SendAsColumnArrays();
    // Runs the INSERT over column arrays for the batch, adding the rows stored to `stored`;
    // false when refused.
    bool ExecuteColumnArrays(std::optional<std::int64_t>& stored);
    // Sends the kept rows as INSERTs of many rows; RowError for a refused one.
    void SendAsMultiRowInserts();
    // Every row of the batch as INSERTs of many rows; false at the first one refused.
    bool ExecuteMultiRowBatch();
    // Runs the INSERT of `count` rows from `first` of the laid-out batch, adding the rows the
    // database reports stored to `stored`; false when refused.
    bool ExecuteMultiRow(std::size_t first, std::size_t count, std::optional<std::int64_t>& stored);
    // Runs `send` with autocommit off and commits what it sent, or rolls it back when it
    // answers false; false then, and when the driver cannot leave autocommit.
    bool SendInTransaction(bool (OdbcStatement::*send)());

    OdbcStatementHandle statement_;
    std::shared_ptr<OdbcSession> session_;
    std::size_t markers_;
    // The INSERT over column arrays: its form, and the statement once prepared. The form is
    // dropped when the statement cannot be prepared for the output table.
    std::optional<UnnestInsert> unnest_;
    std::unique_ptr<PostgresArrayInsert> columnArrays_;
    // Whether batches go over column arrays: set once the statement is prepared, cleared when
    // the road is closed. Read before a batch is handed over, while the one before may still
    // be in flight on the sending thread, which may clear it.
    std::atomic<bool> columnArraysOpen_ = false;
    // The column arrays of the batch being sent, and of the next batch, laid out meanwhile.
    std::vector<std::string> sendingLiterals_;
    std::vector<std::string> nextLiterals_;
    bool literalsLaidOut_ = false;  // sendingLiterals_ hold the batch being sent
    std::optional<MultiRowInsert> multiRow_;
    std::size_t rowsPerInsert_ = 0;
    // An INSERT of many rows with its parameters bound to buffers of its own, one row of the
    // batch after the other: each run copies its rows' values in, and a parameter is bound
    // again only where its binding or the room for its values changes, not for every run.
    struct MultiRowBinding {
        ParameterBinding binding;
        TextForm form = TextForm::kUtf16;
        std::size_t offset = 0;  // where the column's slot begins in a row
        std::size_t slot = 0;    // its bytes
    };
    struct MultiRowStatement {
        std::unique_ptr<OdbcStatementHandle> handle;
        std::size_t rows = 0;
        std::vector<MultiRowBinding> columns;  // as bound
        std::size_t rowBytes = 0;
        std::vector<char> values;     // rows * rowBytes
        std::vector<SQLLEN> lengths;  // rows * columns
    };
    // Prepares `insert` for `count` rows where it is not, and binds what the batch needs.
    bool BindMultiRow(MultiRowStatement& insert, std::size_t count);
    // The INSERTs of many rows, prepared when first needed: one of rowsPerInsert_ rows, and one
    // for the rows left at the end.
    MultiRowStatement fullInsert_;
    MultiRowStatement restInsert_;
    // How each column of the current batch is to be bound; set when the batch is sent.
    std::vector<MultiRowBinding> batchBindings_;
    std::size_t batchRows_;
    bool transactions_ = false;  // the connection has transactions
    // Whether kept rows go as arrays: the driver has transactions and has taken every array
    // so far. Read while a batch is in flight on the sending thread, which may clear it.
    std::atomic<bool> useArrays_ = false;
    // The values of the current row; the driver reads them during SQLExecute.
    std::vector<std::string> values_;      // each in the form of its parameter (ParameterForm)
    std::vector<bool> nulls_;              // which of them go as NULL
    std::vector<std::string_view> views_;  // the values of the parameters handed over
    std::u16string scratch_;
    std::vector<SQLLEN> lengths_;
    OdbcBatch batch_;    // the rows kept
    OdbcBatch sending_;  // the rows being sent, on the sending thread while one runs
    std::vector<OdbcBatch::BoundArray> arrays_;  // the batch as bound; read during SQLExecute
    std::vector<SQLUSMALLINT> statuses_;         // each row's outcome, written by the driver
    SQLULEN processed_ = 0;                      // how many rows the driver went through
    std::size_t batchesSent_ = 0;
    std::optional<std::int64_t> rowsStored_ = 0;
    std::optional<std::int64_t> arrayRows_;  // the rows the last array stored, until committed
    // While a batch is in flight, the sending thread alone uses the handles, the connection
    // and everything above but `batch_`, `views_` and the statement's settings; the other
    // calls wait for it first.
    std::exception_ptr sendFailure_;
    mutable std::jthread sender_;  // last: joined before anything it uses is destroyed
};

}  // namespace levelizer::database
