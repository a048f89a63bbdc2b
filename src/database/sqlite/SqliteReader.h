#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database/Backend.h"
#include "database/sqlite/SqliteSession.h"
#include "database/sqlite/StatementHandle.h"

namespace levelizer::database::sqlite {

// The rows of one SELECT, stepped once. Values are read in place from SQLite's own buffers,
// so reading a row allocates nothing of ours.
class SqliteReader : public BackendReader {
public:
    // `statement` is the callers' text (square-bracket names); Error when SQLite refuses it.
    SqliteReader(std::shared_ptr<SqliteSession> session, const std::string& statement);

    const std::vector<ColumnInfo>& Columns() const override { return columns_; }
    bool Fetch() override;
    std::optional<std::string_view> Value(std::size_t column) const override;

private:
    void TypeColumns();
    void TypeUndeclaredFromRow();

    std::shared_ptr<SqliteSession> session_;  // declared first: outlives the statement
    std::string sqliteText_;                  // the statement with SQLite's quoting
    StatementHandle statement_;
    std::vector<ColumnInfo> columns_;
    std::vector<std::size_t> undeclared_;  // columns typed by the first row's values
    bool done_ = false;
};

}  // namespace levelizer::database::sqlite
