#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/odbc/MultiRowInsert.h"
#include "database/odbc/OdbcBatchForm.h"
#include "database/odbc/OdbcRowStatement.h"
#include "database/odbc/OdbcTypes.h"

namespace levelizer::database {

// A batch as INSERTs of many rows (MultiRowInsert), one round trip each: for psqlODBC, which
// takes parameter arrays but sends them one row per round trip. Each statement is atomic, so
// without a transaction a refused one leaves the statements before it written.
class OdbcMultiRowForm : public OdbcBatchForm {
public:
    // Nothing where the statement is no INSERT of one row of markers, or where its markers are
    // too many for two rows in one statement.
    static std::unique_ptr<OdbcMultiRowForm> For(const OdbcRowStatement& statement,
                                                 const std::string& sql, std::size_t markers,
                                                 std::size_t batchRows);

    bool Open() const override { return true; }
    BatchTransaction Transaction() const override { return BatchTransaction::kWanted; }
    BatchOutcome Send(OdbcPendingBatch& batch, std::optional<std::int64_t>& stored) override;

private:
    // An INSERT of many rows with its parameters bound to buffers of its own, one row of the
    // batch after the other: each run copies its rows' values in, and a parameter is bound
    // again only where its binding or the size of its buffers changes, not for every run.
    struct Binding {
        ParameterBinding binding;
        TextForm form = TextForm::kUtf16;
        std::size_t offset = 0;  // where the column's slot begins in a row
        std::size_t slot = 0;    // its bytes
    };
    struct Statement {
        std::unique_ptr<OdbcStatementHandle> handle;
        std::size_t rows = 0;
        std::vector<Binding> columns;  // as bound
        std::size_t rowBytes = 0;
        std::vector<char> values;     // rows * rowBytes
        std::vector<SQLLEN> lengths;  // rows * columns
    };

    OdbcMultiRowForm(const OdbcRowStatement& statement, MultiRowInsert insert,
                     std::size_t rowsPerInsert);
    // Prepares `insert` for `count` rows where it is not, and binds what the batch needs.
    bool Bind(Statement& insert, std::size_t count);
    // Runs the INSERT of `count` rows from `first` of the batch, adding the rows the database
    // reports stored to `stored`; false when refused.
    bool Execute(const OdbcBatch& batch, std::size_t first, std::size_t count,
                 std::optional<std::int64_t>& stored);

    const OdbcStatementHandle& statement_;
    std::shared_ptr<OdbcSession> session_;
    MultiRowInsert insert_;
    std::size_t rowsPerInsert_;
    // The INSERTs of many rows, prepared when first needed: one of rowsPerInsert_ rows, and one
    // for the rows left at the end.
    Statement fullInsert_;
    Statement restInsert_;
    // How each column of the current batch is to be bound; set when the batch is sent.
    std::vector<Binding> batchBindings_;
};

}  // namespace levelizer::database
