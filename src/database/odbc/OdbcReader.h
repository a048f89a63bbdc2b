#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/Backend.h"
#include "database/odbc/OdbcRowBlock.h"
#include "database/odbc/OdbcSession.h"
#include "database/odbc/OdbcText.h"

namespace levelizer::database {

// A forward-only reader over one SELECT. Each fetched row is read in full, every value as text,
// into buffers that are reused from row to row. Where the driver allows, rows are fetched a
// block at a time into bound buffers (OdbcRowBlock); otherwise, row by row, each value through
// SQLGetData.
class OdbcReader : public BackendReader {
public:
    OdbcReader(std::shared_ptr<OdbcSession> session, const std::string& sql);

    const std::vector<ColumnInfo>& Columns() const override { return columns_; }
    bool Fetch() override;
    std::optional<std::string_view> Value(std::size_t column) const override;

private:
    bool FetchFromBlock();
    // Watches a fetch that asks the driver for rows (the server may be slow to send them).
    OdbcWatchdog::Watch WatchFetch();
    // Reads a value of the current row through SQLGetData, piece by piece.
    void ReadValue(SQLUSMALLINT column);

    OdbcStatementHandle statement_;
    std::vector<ColumnInfo> columns_;
    std::vector<std::string> values_;
    std::vector<bool> nulls_;
    std::vector<TextForm> forms_;          // how each column's values come (ColumnForm)
    std::string chunk_;                    // one piece of a value as the driver hands it over
    std::string whole_;                    // the pieces of one value, joined before conversion
    std::u16string units_;                 // buffer for the conversion of a UTF-16 value
    std::unique_ptr<OdbcRowBlock> block_;  // declared after the statement: freed before it
    std::size_t nextRow_ = 0;              // of the block
    std::string reading_;                  // what the reader does, for the texts of its waits
    std::int64_t rowsRead_ = 0;
    bool onRow_ = false;
    bool done_ = false;
};

}  // namespace levelizer::database
