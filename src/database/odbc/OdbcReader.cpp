/*
 * Runs a query and hands out its rows one at a time as text, with a name, type and size for each
 * result column. The constructor executes the statement, describes its columns and tries to bind a
 * block that fetches several rows at once. Fetch takes the next row from that block, or without
 * one reads it value by value through ReadValue, and leaves the converted values in buffers that
 * Value looks into. Fetch must therefore have returned true before Value is called, and the next
 * Fetch overwrites what Value returned.
 */
#include "database/odbc/OdbcReader.h"

#include <sqlext.h>

#include <algorithm>
#include <iterator>

#include "database/StatementTable.h"
#include "database/WrappedColumns.h"
#include "database/odbc/OdbcCatalog.h"
#include "database/odbc/OdbcRowBlock.h"
#include "database/odbc/OdbcText.h"
#include "database/odbc/OdbcTypes.h"
#include "platform/Error.h"
#include "platform/TextConversions.h"

namespace levelizer::database {

namespace {

// The piece in which ReadValue takes a value from the driver; longer values need several pieces,
// so this sets no upper limit on their length.
constexpr std::size_t kChunkBytes = 8192;

}  // namespace

namespace {

struct Described {
    std::string name;
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    std::string typeName;
    std::optional<long> declaredLength;  // as the catalog declares it, where it was asked
};

// The result columns of an executed or prepared statement, as the driver describes them.
std::vector<Described> Describe(const OdbcStatementHandle& statement, bool withTypeNames) {
    // Works for a statement that has run as well as for one only prepared, and throws when the
    // driver fails. DescribeBareColumns turns that into "no better description", while the
    // constructor lets it end the query.
    SQLSMALLINT count = 0;
    statement.Check(SQLNumResultCols(statement.Get(), &count),
                    "the ODBC driver could not describe the query's result");
    std::vector<Described> columns;
    std::u16string name(256, u'\0');
    for (SQLUSMALLINT column = 1; column <= count; ++column) {
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        auto describe = [&] {
            return SQLDescribeColW(statement.Get(), column,
                                   reinterpret_cast<SQLWCHAR*>(name.data()),
                                   static_cast<SQLSMALLINT>(name.size()), &nameLength, &sqlType,
                                   &size, &digits, &nullable);
        };
        SQLRETURN result = describe();
        // The driver reports the name's full length without the terminator, so a length of 256 or
        // more means the 256-unit buffer cut it. The buffer then grows to fit and the column is
        // asked for again; later columns use the larger buffer.
        if (SQL_SUCCEEDED(result) && nameLength >= static_cast<SQLSMALLINT>(name.size())) {
            name.assign(static_cast<std::size_t>(nameLength) + 1, u'\0');
            result = describe();
        }
        statement.Check(result, "the ODBC driver could not describe a column of the result");
        Described described;
        described.name = Utf16ToUtf8(std::u16string_view(name.data(), nameLength));
        described.sqlType = sqlType;
        described.size = size;
        // A driver that gives no type name leaves it empty, which is no error. The length comes
        // back in bytes, hence the division, and is held to what fits in the buffer.
        if (withTypeNames) {
            char16_t typeName[128] = {};
            SQLSMALLINT typeLength = 0;
            if (SQL_SUCCEEDED(SQLColAttributeW(statement.Get(), column, SQL_DESC_TYPE_NAME,
                                               typeName, sizeof typeName, &typeLength, nullptr)))
                described.typeName = Utf16ToUtf8(std::u16string_view(
                    typeName, std::min<std::size_t>(
                                  static_cast<std::size_t>(std::max<SQLSMALLINT>(typeLength, 0)) /
                                      sizeof(char16_t),
                                  std::size(typeName) - 1)));
        }
        columns.push_back(std::move(described));
    }
    return columns;
}

// What a database other than SQL Server declares for the columns of the select list: its driver
// describes RTRIM(column) as text of its own choosing (long text for PostgreSQL, VARCHAR(255)
// for SQLite), so the same statement with the bare columns is prepared, never run, and
// described instead; and where a character column's type name carries no length, the catalog
// is asked for the declared one. Nothing when the statement has no column among its items or
// the driver cannot describe a statement it has not run.
std::optional<std::vector<Described>> DescribeBareColumns(std::shared_ptr<OdbcSession> session,
                                                          const std::string& statement,
                                                          std::size_t columns) {
    const auto probe = BareColumnReferences(statement, columns);
    if (!probe) return std::nullopt;
    try {
        OdbcStatementHandle handle(session);
        std::u16string text = Utf8ToUtf16(session->SqlText(*probe), "statement");
        if (!SQL_SUCCEEDED(SQLPrepareW(handle.Get(), reinterpret_cast<SQLWCHAR*>(text.data()),
                                       static_cast<SQLINTEGER>(text.size()))))
            return std::nullopt;
        auto described = Describe(handle, true);
        // The two descriptions are matched by position, so a different number of columns makes the
        // whole probe useless.
        if (described.size() != columns) return std::nullopt;
        for (std::size_t i = 0; i < described.size(); ++i) {
            // The catalog is another question to the server, asked only for columns whose type
            // name lacks the length.
            if (!LengthMissingFrom(described[i].typeName)) continue;
            if (const auto base = BaseColumnOf(handle.Get(), static_cast<SQLUSMALLINT>(i + 1)))
                described[i].declaredLength = CatalogDeclaredLength(session, *base);
        }
        return described;
    } catch (const Error&) {
        return std::nullopt;  // only a better description; the statement's own still holds
    }
}

}  // namespace

OdbcReader::OdbcReader(std::shared_ptr<OdbcSession> session, const std::string& sql)
    : statement_(session), chunk_(kChunkBytes, '\0') {
    statement_.SetTable(StatementTable(sql));
    const std::string& table = statement_.Table().plain;
    reading_ = table.empty() ? "reading the query's rows" : "reading " + Quoted(table);
    // The server may sort or gather the whole result before it sends the first row.
    const auto watch = session->Watch(WaitKind::kRead, reading_);
    // Must come before the execution, since the timeout is an attribute of the statement that the
    // driver applies when it runs.
    session->ApplyQueryTimeout(statement_.Get(), WaitKind::kRead);
    const bool asDeclared = !session->IsSqlServer();
    std::optional<std::string> executed;
    // Only the executed text gets the casts; the probe for the declared types further down starts
    // from the caller's own SQL.
    if (session->IsPostgres()) executed = CastWrappedColumnsToText(sql);
    std::u16string text = Utf8ToUtf16(session->SqlText(executed ? *executed : sql), "statement");
    statement_.Check(SQLExecDirectW(statement_.Get(), reinterpret_cast<SQLWCHAR*>(text.data()),
                                    static_cast<SQLINTEGER>(text.size())),
                     "the ODBC driver could not run the query");

    const std::vector<Described> described = Describe(statement_, asDeclared);
    std::optional<std::vector<Described>> bare;
    if (asDeclared) bare = DescribeBareColumns(session, sql, described.size());
    for (std::size_t i = 0; i < described.size(); ++i) {
        ColumnInfo info;
        info.name = described[i].name;
        // The reported type comes from the bare columns where that probe worked, but the name
        // stays that of the executed statement, whose columns the caller asked for.
        const Described& type = bare ? (*bare)[i] : described[i];
        const FieldType field = asDeclared ? FieldTypeAsDeclared(type.sqlType, type.size,
                                                                 type.typeName, type.declaredLength)
                                           : FieldTypeFromSql(type.sqlType, type.size);
        info.type = field.type;
        info.definedSize = field.definedSize;
        columns_.push_back(std::move(info));
        // How the bytes are read follows the executed statement and not the bare columns, because
        // its values are the ones the driver delivers.
        forms_.push_back(ColumnForm(described[i].sqlType, session->TextValues()));
    }
    values_.resize(columns_.size());
    nulls_.assign(columns_.size(), true);

    std::vector<OdbcRowBlock::ColumnSpec> specs;
    for (std::size_t i = 0; i < described.size(); ++i)
        specs.push_back({described[i].size, forms_[i]});
    // The block may come back empty, and Fetch then reads row by row with SQLFetch and SQLGetData.
    block_ = OdbcRowBlock::Bind(statement_.Get(), session->Connection(), specs);
}

bool OdbcReader::Fetch() {
    // Cleared first, so that after the end or a failed fetch Value throws instead of giving the
    // previous row's values.
    onRow_ = false;
    if (done_ || columns_.empty()) return false;
    statement_.Session().RequireConnected("read the next row");
    // Counts the row about to be read, even if there turns out to be none, which is why WatchFetch
    // takes one off: while the third row is fetched it says "after row 2".
    ++rowsRead_;
    if (block_) return FetchFromBlock();
    const auto watch = WatchFetch();
    const SQLRETURN result = SQLFetch(statement_.Get());
    if (result == SQL_NO_DATA) {
        done_ = true;
        // Closes the cursor at the end of the rows, not only when the reader goes away, so the
        // statement no longer holds a result open on the connection.
        SQLFreeStmt(statement_.Get(), SQL_CLOSE);
        return false;
    }
    statement_.Check(result, "the ODBC driver could not fetch a row");
    // Columns are read from left to right, the order in which many drivers require SQLGetData
    // calls.
    for (SQLUSMALLINT column = 1; column <= columns_.size(); ++column) ReadValue(column);
    onRow_ = true;
    return true;
}

bool OdbcReader::FetchFromBlock() {
    // Only an exhausted block leads to a fetch and a watch; the other rows come from memory.
    if (nextRow_ >= block_->Rows()) {
        const auto watch = WatchFetch();
        const SQLRETURN result = block_->Fetch();
        if (result == SQL_NO_DATA || (SQL_SUCCEEDED(result) && block_->Rows() == 0)) {
            done_ = true;
            SQLFreeStmt(statement_.Get(), SQL_CLOSE);
            return false;
        }
        statement_.Check(result, "the ODBC driver could not fetch a row");
        nextRow_ = 0;
    }
    const std::size_t row = nextRow_++;
    // A block fetch can succeed as a whole while one of its rows failed. The failure is raised
    // when that row's turn comes, so the good rows before it are still delivered.
    if (block_->Failed(row)) statement_.Check(SQL_ERROR, "the ODBC driver could not fetch a row");
    bool positioned = false;
    for (std::size_t column = 0; column < columns_.size(); ++column) {
        std::string_view bytes;
        switch (block_->Get(row, column, bytes)) {
            case OdbcRowBlock::Cell::kNull:
                nulls_[column] = true;
                values_[column].clear();
                break;
            case OdbcRowBlock::Cell::kValue:
                nulls_[column] = false;
                values_[column].clear();
                AppendFromDriver(bytes, forms_[column], values_[column], units_);
                break;
            // Positioning is done once per row, however many of its values are too long. ReadValue
            // needs it because SQLGetData reads from the cursor's current row, while the block's
            // cursor stands for many.
            case OdbcRowBlock::Cell::kTooLong:
                // Longer than the column's described size: read whole from the row itself.
                if (!positioned)
                    statement_.Check(block_->Position(row),
                                     "the ODBC driver could not go back to a row to read a "
                                     "value longer than its column's size");
                positioned = true;
                ReadValue(static_cast<SQLUSMALLINT>(column + 1));
                break;
        }
    }
    onRow_ = true;
    return true;
}

OdbcWatchdog::Watch OdbcReader::WatchFetch() {
    return statement_.Session().Watch(WaitKind::kRead,
                                      reading_ + " after row " + std::to_string(rowsRead_ - 1));
}

void OdbcReader::ReadValue(SQLUSMALLINT column) {
    const std::size_t index = column - 1;
    const TextForm form = forms_[index];
    const auto unit = static_cast<SQLLEN>(UnitBytes(form));
    // Pieces are gathered as raw bytes and converted only when complete, since a piece may end in
    // the middle of a character.
    whole_.clear();
    const auto chunkBytes = static_cast<SQLLEN>(chunk_.size());
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN result = SQLGetData(statement_.Get(), column, CTypeOf(form), chunk_.data(),
                                            chunkBytes, &indicator);
        if (result == SQL_NO_DATA) break;  // the previous piece was the last
        statement_.Check(result, "the ODBC driver could not read the column " +
                                     columns_[index].name + " of a row");
        // NULL shows in the indicator of the first piece, so nothing has been gathered yet.
        if (indicator == SQL_NULL_DATA) {
            nulls_[index] = true;
            values_[index].clear();
            return;
        }
        // A piece that fills the buffer leaves room for the terminator only; more follows.
        const bool more = result == SQL_SUCCESS_WITH_INFO &&
                          (indicator == SQL_NO_TOTAL || indicator > chunkBytes - unit);
        // In UTF-16 a full buffer of 8192 bytes holds 8190 of the value and 2 of terminator. A
        // value of 20000 bytes arrives as 8190, 8190 and 3620; the indicator tells what was left
        // before each call, so the last one, 3620, is the piece's own size.
        const auto bytes = static_cast<std::size_t>(more ? chunkBytes - unit : indicator);
        whole_.append(chunk_.data(), bytes);
        if (!more) break;
    }
    nulls_[index] = false;
    values_[index].clear();
    AppendFromDriver(whole_, form, values_[index], units_);
}

std::optional<std::string_view> OdbcReader::Value(std::size_t column) const {
    // Positions count from 0 here, unlike the driver's, which start at 1.
    if (column >= columns_.size())
        throw Error(Error::kItemNotFound,
                    "the result has no column at position " + std::to_string(column));
    if (!onRow_) throw Error(Error::kDatabase, "the reader is not on a row");
    // A NULL gives nothing, while an empty text gives an empty view, so callers can tell them
    // apart.
    if (nulls_[column]) return std::nullopt;
    return std::string_view(values_[column]);
}

}  // namespace levelizer::database
