#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/Backend.h"
#include "database/odbc/OdbcSession.h"

namespace levelizer::database {

// A forward-only reader over one SELECT. Each fetched row is read in full, every value as text,
// into buffers that are reused from row to row.
class OdbcReader : public BackendReader {
public:
    OdbcReader(std::shared_ptr<OdbcSession> session, const std::string& sql);

    const std::vector<ColumnInfo>& Columns() const override { return columns_; }
    bool Fetch() override;
    std::optional<std::string_view> Value(std::size_t column) const override;

private:
    void ReadValue(SQLUSMALLINT column);

    OdbcStatementHandle statement_;
    std::vector<ColumnInfo> columns_;
    std::vector<std::string> values_;
    std::vector<bool> nulls_;
    std::u16string chunk_;  // one piece of a value as the driver hands it over
    std::u16string whole_;  // the pieces of one value, joined before conversion
    bool onRow_ = false;
    bool done_ = false;
};

}  // namespace levelizer::database
