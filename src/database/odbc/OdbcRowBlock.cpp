#include "database/odbc/OdbcRowBlock.h"

#include <algorithm>

namespace levelizer::database {

namespace {

// The largest buffer for one value, and for one block of rows.
constexpr std::size_t kValueBytes = std::size_t{64} << 10;
constexpr std::size_t kBlockBytes = std::size_t{4} << 20;
constexpr std::size_t kBlockRows = 256;

// A driver that gives SQL_GD_BLOCK promises that SQLGetData reads any row of a block once
// SQLSetPos has positioned the cursor on it, and with SQL_GD_BOUND that it reads bound columns
// too: what a value longer than its buffer needs.
bool DriverCanFetchBlocks(SQLHDBC connection) {
    SQLUINTEGER getData = 0;
    return SQL_SUCCEEDED(SQLGetInfoW(connection, SQL_GETDATA_EXTENSIONS, &getData, sizeof getData,
                                     nullptr)) &&
           (getData & SQL_GD_BLOCK) && (getData & SQL_GD_BOUND);
}

// The bytes a value of `size` characters may need: four bytes each in UTF-8, two UTF-16 units each
// (a character beyond 16 bits), and the terminator.
std::size_t ValueBytes(SQLULEN size, TextForm form) {
    if (size == 0 || size > kValueBytes) return 0;
    return form == TextForm::kUtf8 ? size * 4 + 1 : (size * 2 + 1) * sizeof(char16_t);
}

}  // namespace

std::unique_ptr<OdbcRowBlock> OdbcRowBlock::Bind(SQLHSTMT statement, SQLHDBC connection,
                                                 std::span<const ColumnSpec> columns) {
    if (columns.empty() || !DriverCanFetchBlocks(connection)) return nullptr;
    std::size_t rowBytes = 0;
    for (const ColumnSpec& column : columns) {
        const std::size_t bytes = ValueBytes(column.size, column.form);
        if (bytes == 0 || bytes > kValueBytes) return nullptr;
        rowBytes += bytes + sizeof(SQLLEN);
    }
    const std::size_t rows = std::clamp<std::size_t>(kBlockBytes / rowBytes, 1, kBlockRows);
    std::unique_ptr<OdbcRowBlock> block(new OdbcRowBlock(statement, rows));
    block->statuses_.assign(rows, SQL_ROW_NOROW);
    SQLULEN size = 0;
    bool bound =
        SQL_SUCCEEDED(
            SQLSetStmtAttrW(statement, SQL_ATTR_ROW_BIND_TYPE, AsPointer(SQL_BIND_BY_COLUMN), 0)) &&
        SQL_SUCCEEDED(SQLSetStmtAttrW(statement, SQL_ATTR_ROW_ARRAY_SIZE, AsPointer(rows), 0)) &&
        SQL_SUCCEEDED(SQLGetStmtAttrW(statement, SQL_ATTR_ROW_ARRAY_SIZE, &size, 0, nullptr)) &&
        size == rows &&
        SQL_SUCCEEDED(
            SQLSetStmtAttrW(statement, SQL_ATTR_ROW_STATUS_PTR, block->statuses_.data(), 0)) &&
        SQL_SUCCEEDED(SQLSetStmtAttrW(statement, SQL_ATTR_ROWS_FETCHED_PTR, &block->fetched_, 0));
    block->buffers_.resize(columns.size());
    for (std::size_t i = 0; bound && i < columns.size(); ++i) {
        Buffer& buffer = block->buffers_[i];
        buffer.form = columns[i].form;
        buffer.bytes = ValueBytes(columns[i].size, columns[i].form);
        buffer.values.assign(rows * buffer.bytes, '\0');
        buffer.indicators.assign(rows, 0);
        bound = SQL_SUCCEEDED(SQLBindCol(
            statement, static_cast<SQLUSMALLINT>(i + 1), CTypeOf(buffer.form), buffer.values.data(),
            static_cast<SQLLEN>(buffer.bytes), buffer.indicators.data()));
    }
    if (!bound) {
        block->Unbind();
        return nullptr;
    }
    return block;
}

void OdbcRowBlock::Unbind() noexcept {
    SQLFreeStmt(statement_, SQL_UNBIND);
    SQLSetStmtAttrW(statement_, SQL_ATTR_ROW_ARRAY_SIZE, AsPointer(1), 0);
    SQLSetStmtAttrW(statement_, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttrW(statement_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
}

SQLRETURN OdbcRowBlock::Fetch() {
    fetched_ = 0;
    std::fill(statuses_.begin(), statuses_.end(), SQL_ROW_NOROW);
    const SQLRETURN result = SQLFetch(statement_);
    if (!SQL_SUCCEEDED(result)) fetched_ = 0;
    fetched_ = std::min<SQLULEN>(fetched_, rows_);
    return result;
}

bool OdbcRowBlock::Failed(std::size_t row) const {
    return statuses_[row] == SQL_ROW_ERROR || statuses_[row] == SQL_ROW_NOROW;
}

OdbcRowBlock::Cell OdbcRowBlock::Get(std::size_t row, std::size_t column,
                                     std::string_view& bytes) const {
    const Buffer& buffer = buffers_[column];
    const SQLLEN indicator = buffer.indicators[row];
    if (indicator == SQL_NULL_DATA) return Cell::kNull;
    // What filled the buffer up to its terminator may have been cut short.
    if (indicator < 0 ||
        static_cast<std::size_t>(indicator) > buffer.bytes - UnitBytes(buffer.form))
        return Cell::kTooLong;
    bytes = std::string_view(buffer.values.data() + row * buffer.bytes,
                             static_cast<std::size_t>(indicator));
    return Cell::kValue;
}

SQLRETURN OdbcRowBlock::Position(std::size_t row) {
    return SQLSetPos(statement_, static_cast<SQLSETPOSIROW>(row + 1), SQL_POSITION,
                     SQL_LOCK_NO_CHANGE);
}

}  // namespace levelizer::database
