#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "database/Backend.h"
#include "database/odbc/OdbcSession.h"

namespace levelizer::database {

// A statement prepared once and executed once per row. The parameters are bound by position,
// in the order the command appended them, each with the SQL type its DataType code gives; the
// values travel as text and the driver converts them.
class OdbcStatement : public BackendStatement {
public:
    OdbcStatement(std::shared_ptr<OdbcSession> session, const std::string& sql,
                  std::span<const Parameter> parameters);
    void Execute(std::span<const Parameter> parameters) override;

private:
    void Bind(std::span<const Parameter> parameters);
    void DiscardResults();

    OdbcStatementHandle statement_;
    std::size_t markers_;
    // The values of the current row; the driver reads them during SQLExecute.
    std::vector<std::u16string> values_;
    std::vector<SQLLEN> lengths_;
};

}  // namespace levelizer::database
