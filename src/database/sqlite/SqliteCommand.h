#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "database/Backend.h"
#include "database/sqlite/SqliteSession.h"
#include "database/sqlite/StatementHandle.h"

namespace levelizer::database::sqlite {

// A statement prepared once and executed with new parameter values each time.
//
// Values arrive as text and are converted to the parameter's Type, as a server converts them:
// the integer types are bound as integers and the floating types as doubles, so that a column
// without a declared type holds the number a server's column would, and a text that is no
// such number is a refused row (see TypedValue). Every other type is bound as the text itself,
// without a copy (SQLITE_STATIC): the parameters outlive the step, and every Execute binds
// every marker again before it steps.
class SqliteCommand : public BackendStatement {
public:
    SqliteCommand(std::shared_ptr<SqliteSession> session, const std::string& statement);
    void Execute(std::span<const Parameter> parameters) override;
    std::optional<std::int64_t> RowsStored() const override { return rowsStored_; }

private:
    std::shared_ptr<SqliteSession> session_;  // declared first: outlives the statement
    StatementHandle statement_;
    bool writes_;
    int markerCount_;
    std::int64_t rowsStored_ = 0;
};

}  // namespace levelizer::database::sqlite
