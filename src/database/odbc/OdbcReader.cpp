#include "database/odbc/OdbcReader.h"

#include "database/odbc/OdbcText.h"
#include "database/odbc/OdbcTypes.h"
#include "platform/Error.h"

namespace levelizer::database {

namespace {

constexpr std::size_t kChunkCharacters = 4096;

}  // namespace

OdbcReader::OdbcReader(std::shared_ptr<OdbcSession> session, const std::string& sql)
    : statement_(std::move(session)), chunk_(kChunkCharacters, u'\0') {
    std::u16string text = Utf8ToUtf16(sql, "statement");
    statement_.Check(SQLExecDirectW(statement_.Get(), reinterpret_cast<SQLWCHAR*>(text.data()),
                                    static_cast<SQLINTEGER>(text.size())),
                     "the ODBC driver could not run the query");

    SQLSMALLINT count = 0;
    statement_.Check(SQLNumResultCols(statement_.Get(), &count),
                     "the ODBC driver could not describe the query's result");
    std::u16string name(256, u'\0');
    for (SQLUSMALLINT column = 1; column <= count; ++column) {
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        auto describe = [&] {
            return SQLDescribeColW(statement_.Get(), column,
                                   reinterpret_cast<SQLWCHAR*>(name.data()),
                                   static_cast<SQLSMALLINT>(name.size()), &nameLength, &sqlType,
                                   &size, &digits, &nullable);
        };
        SQLRETURN result = describe();
        if (SQL_SUCCEEDED(result) && nameLength >= static_cast<SQLSMALLINT>(name.size())) {
            name.assign(static_cast<std::size_t>(nameLength) + 1, u'\0');
            result = describe();
        }
        statement_.Check(result, "the ODBC driver could not describe a column of the result");
        ColumnInfo info;
        info.name = Utf16ToUtf8(std::u16string_view(name.data(), nameLength));
        const FieldType type = FieldTypeFromSql(sqlType, size);
        info.type = type.type;
        info.definedSize = type.definedSize;
        columns_.push_back(std::move(info));
    }
    values_.resize(columns_.size());
    nulls_.assign(columns_.size(), true);
}

bool OdbcReader::Fetch() {
    onRow_ = false;
    if (done_ || columns_.empty()) return false;
    statement_.Session().RequireConnected("read the next row");
    const SQLRETURN result = SQLFetch(statement_.Get());
    if (result == SQL_NO_DATA) {
        done_ = true;
        SQLFreeStmt(statement_.Get(), SQL_CLOSE);
        return false;
    }
    statement_.Check(result, "the ODBC driver could not fetch a row");
    for (SQLUSMALLINT column = 1; column <= columns_.size(); ++column) ReadValue(column);
    onRow_ = true;
    return true;
}

void OdbcReader::ReadValue(SQLUSMALLINT column) {
    const std::size_t index = column - 1;
    whole_.clear();
    const auto chunkBytes = static_cast<SQLLEN>(chunk_.size() * sizeof(char16_t));
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN result = SQLGetData(statement_.Get(), column, SQL_C_WCHAR, chunk_.data(),
                                            chunkBytes, &indicator);
        if (result == SQL_NO_DATA) break;  // the previous piece was the last
        statement_.Check(result, "the ODBC driver could not read the column " +
                                     columns_[index].name + " of a row");
        if (indicator == SQL_NULL_DATA) {
            nulls_[index] = true;
            values_[index].clear();
            return;
        }
        // A piece that fills the buffer leaves room for the terminator only; more follows.
        const bool more = result == SQL_SUCCESS_WITH_INFO &&
                          (indicator == SQL_NO_TOTAL ||
                           indicator > chunkBytes - static_cast<SQLLEN>(sizeof(char16_t)));
        const std::size_t characters =
            more ? chunk_.size() - 1 : static_cast<std::size_t>(indicator) / sizeof(char16_t);
        whole_.append(chunk_.data(), characters);
        if (!more) break;
    }
    nulls_[index] = false;
    values_[index].clear();
    AppendUtf16AsUtf8(whole_, values_[index]);
}

std::optional<std::string_view> OdbcReader::Value(std::size_t column) const {
    if (column >= columns_.size())
        throw Error(Error::kItemNotFound,
                    "the result has no column at position " + std::to_string(column));
    if (!onRow_) throw Error(Error::kDatabase, "the reader is not on a row");
    if (nulls_[column]) return std::nullopt;
    return std::string_view(values_[column]);
}

}  // namespace levelizer::database
