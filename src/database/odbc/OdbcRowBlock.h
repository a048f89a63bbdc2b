#pragma once

#include "database/odbc/OdbcApi.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "database/odbc/OdbcText.h"

namespace levelizer::database {

// The rows of an executed query fetched many at a time into buffers bound to its columns, one
// call of the driver for a block of rows instead of one for every value. A buffer has the size
// of its column's described size; a value that does not fit (a driver may describe less than
// its values hold: SQLite does not enforce a VARCHAR's length) is read whole apart, through
// Position and SQLGetData, which only drivers that allow SQLGetData on bound columns and on any
// row of a block are taken for.
class OdbcRowBlock {
public:
    struct ColumnSpec {
        SQLULEN size = 0;  // as SQLDescribeCol gives it, in characters
        TextForm form = TextForm::kUtf16;
    };

    // Binds the columns of the executed `statement`. Nothing, with the statement left as it
    // was, when the driver cannot fetch so or a column's size is unknown or too large for a
    // buffer.
    static std::unique_ptr<OdbcRowBlock> Bind(SQLHSTMT statement, SQLHDBC connection,
                                              std::span<const ColumnSpec> columns);
    OdbcRowBlock(const OdbcRowBlock&) = delete;
    OdbcRowBlock& operator=(const OdbcRowBlock&) = delete;

    // Fetches the next block: what SQLFetch answers (SQL_NO_DATA after the last row).
    SQLRETURN Fetch();
    std::size_t Rows() const { return fetched_; }
    // Whether the driver could not fetch this row of the block.
    bool Failed(std::size_t row) const;

    enum class Cell { kNull, kValue, kTooLong };
    // A value of the block; `bytes` is set for kValue, in the column's form.
    Cell Get(std::size_t row, std::size_t column, std::string_view& bytes) const;
    // Positions the cursor on a row of the block, so that SQLGetData reads its values.
    SQLRETURN Position(std::size_t row);

private:
    struct Buffer {
        TextForm form = TextForm::kUtf16;
        std::size_t bytes = 0;  // per value, the terminator included
        std::vector<char> values;
        std::vector<SQLLEN> indicators;
    };
    OdbcRowBlock(SQLHSTMT statement, std::size_t rows) : statement_(statement), rows_(rows) {}
    void Unbind() noexcept;

    SQLHSTMT statement_;
    std::size_t rows_;  // per block
    std::vector<Buffer> buffers_;
    std::vector<SQLUSMALLINT> statuses_;
    SQLULEN fetched_ = 0;
};

}  // namespace levelizer::database
