#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "database/Backend.h"
#include "database/sqlite/SqliteSession.h"
#include "database/sqlite/StatementHandle.h"

namespace levelizer::database::sqlite {

// A statement prepared once and executed with new parameter values each time.
//
// Values arrive as text and are bound as TypedValue says: a text that is exactly how SQLite
// writes a number of the parameter's integer or floating type as that number, every other
// text as the text itself, without a copy (SQLITE_STATIC): the parameters outlive the step,
// and every Execute binds every marker again before it steps. NullValue() and a Parameter
// marked IsNull are bound as NULL.
class SqliteCommand : public BackendStatement {
public:
    SqliteCommand(std::shared_ptr<SqliteSession> session, const std::string& statement);
    void Execute(std::span<const Parameter> parameters) override;
    // Binds the views in place (SQLITE_STATIC) and runs the row at once.
    bool BindsViews() const override { return true; }
    void ExecuteDeferred(std::span<const Parameter> parameters,
                         std::span<const std::string_view> values, std::int64_t row) override;
    std::optional<std::int64_t> RowsStored() const override { return rowsStored_; }

private:
    // Binds the text that valueOf(i) gives for each marker i, then steps.
    template <typename ValueOf>
    void Run(std::span<const Parameter> parameters, ValueOf valueOf);

    std::shared_ptr<SqliteSession> session_;  // declared first: outlives the statement
    StatementHandle statement_;
    bool writes_;
    int markerCount_;
    std::string table_;  // the table written, as messages name it
    std::int64_t rowsStored_ = 0;
};

}  // namespace levelizer::database::sqlite
