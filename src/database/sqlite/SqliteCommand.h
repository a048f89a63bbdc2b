#pragma once

#include <memory>
#include <span>
#include <string>

#include "database/Backend.h"
#include "database/sqlite/SqliteSession.h"
#include "database/sqlite/StatementHandle.h"

namespace levelizer::database::sqlite {

// A statement prepared once and executed with new parameter values each time.
//
// Values are bound as text whatever the parameter's Type: the column's own affinity turns
// "42" into the integer 42 in an INTEGER column, just as a typed binding would, and a text
// that is not a number is stored as given instead of being altered by a conversion of ours.
// They are bound without a copy (SQLITE_STATIC): the parameters outlive the step, and every
// Execute binds every marker again before it steps.
class SqliteCommand : public BackendStatement {
public:
    SqliteCommand(std::shared_ptr<SqliteSession> session, const std::string& statement);
    void Execute(std::span<const Parameter> parameters) override;

private:
    std::shared_ptr<SqliteSession> session_;  // declared first: outlives the statement
    StatementHandle statement_;
    bool writes_;
    int markerCount_;
};

}  // namespace levelizer::database::sqlite
