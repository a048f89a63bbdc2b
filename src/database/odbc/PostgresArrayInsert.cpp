/*
 * Inserts a batch into PostgreSQL with one statement that takes a whole column as a single array
 * parameter, in place of one parameter set per row. Prepare asks the catalog for the table's
 * column types, picks an array element type for each parameter and prepares the statement; it
 * returns null when any of this does not work out. For each batch, LayOut writes the columns as
 * array literals and Execute then binds and runs them. Execute needs the literals that LayOut made
 * from the same batch, unchanged until it returns.
 */
#include "database/odbc/PostgresArrayInsert.h"

#include <unordered_map>

#include "database/DataType.h"
#include "database/StatementTable.h"
#include "database/odbc/OdbcRowCount.h"
#include "database/odbc/OdbcText.h"
#include "platform/Error.h"

namespace levelizer::database {

namespace {

using namespace postgres_type;

// The bits of an integer parameter's range; 0 for any other type.
int IntegerBits(int parameterType) {
    // PostgreSQL has no one-byte integer, so the tiny types count as 16 bits, its smallest.
    switch (parameterType) {
        case adTinyInt:
        case adUnsignedTinyInt:
        case adSmallInt:
            return 16;
        case adInteger:
            return 32;
        case adBigInt:
            return 64;
        default:
            return 0;
    }
}

// Each column of `table` (named as the server reads it) with the object id of its type, from
// the server's catalog; nothing when the server does not answer. The name goes as a parameter,
// so that the server resolves it exactly as it resolves the INSERT's table, search path and
// quoting included.
std::optional<std::unordered_map<std::string, std::int64_t>> ColumnTypes(
    const std::shared_ptr<OdbcSession>& session, const std::string& table) {
    try {
        OdbcStatementHandle statement(session);
        // The regclass cast resolves the name. Numbers above 0 leave out the system columns, and
        // dropped columns keep a row in pg_attribute that must be skipped. The pg_catalog prefixes
        // keep the search path from leading to other objects of the same name, and the int8 cast
        // lets the type's object id be read as a 64-bit integer.
        std::u16string query =
            u"SELECT a.attname, CAST(a.atttypid AS pg_catalog.int8) FROM pg_catalog.pg_attribute a "
            u"WHERE a.attrelid = CAST(CAST(? AS pg_catalog.text) AS pg_catalog.regclass) "
            u"AND a.attnum > 0 AND NOT a.attisdropped";
        std::u16string name = Utf8ToUtf16(table, "table name");
        // Counted in bytes, as ODBC wants for wide text. The driver keeps the address and reads
        // the variable at execution, so it has to live until then.
        SQLLEN nameLength = static_cast<SQLLEN>(name.size() * sizeof(char16_t));
        const SQLHSTMT handle = statement.Get();
        if (!SQL_SUCCEEDED(SQLBindParameter(handle, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                            std::max<std::size_t>(1, name.size()), 0, name.data(),
                                            nameLength, &nameLength)) ||
            !SQL_SUCCEEDED(SQLExecDirectW(handle, reinterpret_cast<SQLWCHAR*>(query.data()),
                                          static_cast<SQLINTEGER>(query.size()))))
            return std::nullopt;
        std::unordered_map<std::string, std::int64_t> types;
        for (;;) {
            const SQLRETURN fetched = SQLFetch(handle);
            if (fetched == SQL_NO_DATA) break;
            if (!SQL_SUCCEEDED(fetched)) return std::nullopt;
            char16_t column[256] = {};
            SQLLEN columnLength = 0;
            SQLBIGINT type = 0;
            SQLLEN typeLength = 0;
            // A truncated name still counts as success with a warning, so the length has to be
            // tested too. The buffer holds 512 bytes with the terminator: 255 units (510 bytes)
            // pass, 256 do not. A negative length means null or unknown.
            if (!SQL_SUCCEEDED(
                    SQLGetData(handle, 1, SQL_C_WCHAR, column, sizeof column, &columnLength)) ||
                columnLength < 0 || static_cast<std::size_t>(columnLength) >= sizeof column ||
                !SQL_SUCCEEDED(
                    SQLGetData(handle, 2, SQL_C_SBIGINT, &type, sizeof type, &typeLength)) ||
                typeLength == SQL_NULL_DATA)
                return std::nullopt;
            types.emplace(Utf16ToUtf8(std::u16string_view(
                              column, static_cast<std::size_t>(columnLength) / sizeof(char16_t))),
                          static_cast<std::int64_t>(type));
        }
        SQLFreeStmt(handle, SQL_CLOSE);
        return types;
    } catch (const Error&) {
        return std::nullopt;
    }
}

// The default stands for int8 alone, because ArrayElementType has by then turned down every column
// that is not an integer.
std::string_view IntegerTypeName(std::int64_t columnType) {
    switch (columnType) {
        case kInt2:
            return "pg_catalog.int2";
        case kInt4:
            return "pg_catalog.int4";
        default:
            return "pg_catalog.int8";
    }
}

// 0 for any other type is less than the bits of any integer parameter, so ArrayElementType's width
// test refuses such a column.
int IntegerColumnBits(std::int64_t columnType) {
    switch (columnType) {
        case kInt2:
            return 16;
        case kInt4:
            return 32;
        case kInt8:
            return 64;
        default:
            return 0;
    }
}

}  // namespace

// Nothing means that this parameter and column cannot go through an array. The three character
// types share text as their element type; an integer takes the column's own type.
std::optional<std::string_view> ArrayElementType(int parameterType, std::int64_t columnType) {
    if (IsCharacterType(parameterType)) {
        if (columnType == kText || columnType == kVarchar || columnType == kBpchar)
            return "pg_catalog.text";
        return std::nullopt;
    }
    const int bits = IntegerBits(parameterType);
    const int columnBits = IntegerColumnBits(columnType);
    // The column must be at least as wide as the parameter: adInteger into int8 gives int8, while
    // adBigInt into int4 gives nothing. Zero bits refuses parameters that are not integers, such
    // as decimals and dates.
    if (bits == 0 || columnBits < bits) return std::nullopt;
    return IntegerTypeName(columnType);
}

// Columns and parameters are matched by position, so their numbers must agree. One column that is
// unknown or has no element type rules out the whole statement.
std::unique_ptr<PostgresArrayInsert> PostgresArrayInsert::Prepare(
    std::shared_ptr<OdbcSession> session, const UnnestInsert& insert,
    std::span<const Parameter> layout) {
    const std::vector<std::string>& columns = insert.Columns();
    if (columns.size() != layout.size()) return nullptr;
    const auto types = ColumnTypes(session, session->SqlText(insert.Table()));
    if (!types) return nullptr;
    std::vector<std::string_view> elementTypes;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // The comparison is exact, case included, so the INSERT's column names must be spelled as
        // the catalog stores them.
        const auto type = types->find(columns[i]);
        if (type == types->end()) return nullptr;
        const auto element = ArrayElementType(layout[i].Type, type->second);
        if (!element) return nullptr;
        elementTypes.push_back(*element);
    }
    try {
        auto statement = std::make_unique<OdbcStatementHandle>(session);
        statement->SetTable(StatementTable(insert.Head()));
        std::u16string text = Utf8ToUtf16(
            UnnestInsert::Text(session->SqlText(insert.Head()), elementTypes), "statement");
        if (!SQL_SUCCEEDED(SQLPrepareW(statement->Get(), reinterpret_cast<SQLWCHAR*>(text.data()),
                                       static_cast<SQLINTEGER>(text.size()))))
            return nullptr;
        // Kept so that Execute can tell whether a later batch still has the parameter types this
        // statement was prepared for.
        std::vector<int> types;
        for (const Parameter& p : layout) types.push_back(p.Type);
        return std::unique_ptr<PostgresArrayInsert>(
            new PostgresArrayInsert(std::move(statement), std::move(types)));
    } catch (const Error&) {
        return nullptr;
    }
}

// Works on the batch and the literals alone, without the statement or the connection. The values
// are gathered column by column, since one literal holds one column of all rows.
void PostgresArrayInsert::LayOut(const OdbcBatch& batch, std::vector<std::string>& literals) {
    std::vector<std::string_view> values(batch.Rows());
    literals.resize(batch.Layout().size());
    for (std::size_t column = 0; column < literals.size(); ++column) {
        for (std::size_t row = 0; row < values.size(); ++row)
            values[row] = batch.Value(column, row);
        const TextForm form = batch.Form(column);
        std::string& literal = literals[column];
        // Clearing usually keeps the string's memory, so passing the same literals again saves
        // allocations from batch to batch.
        literal.clear();
        AppendArrayLiteral(values, form, literal);
        // The terminator some drivers look for.
        literal.append(UnitBytes(form), '\0');
    }
}

bool PostgresArrayInsert::Execute(const OdbcBatch& batch, std::vector<std::string>& literals,
                                  std::optional<std::int64_t>& stored) {
    const std::span<const Parameter> layout = batch.Layout();
    // A batch of another shape is turned down before anything is bound or sent.
    if (layout.size() != types_.size() || literals.size() != layout.size()) return false;
    for (std::size_t i = 0; i < layout.size(); ++i)
        if (layout[i].Type != types_[i]) return false;
    // Sized before the first bind, because the driver is given the address of each element and a
    // later resize could move them.
    lengths_.resize(layout.size());
    const SQLHSTMT statement = statement_->Get();
    for (std::size_t column = 0; column < layout.size(); ++column) {
        const TextForm form = batch.Form(column);
        std::string& literal = literals[column];
        const std::size_t unit = UnitBytes(form);
        // Leaves out the terminator that LayOut appended. The literal {1,2} is 6 bytes in UTF-8
        // and gives length 5; in UTF-16 it is 12 bytes and gives length 10, which the column size
        // below turns back into 5 units.
        lengths_[column] = static_cast<SQLLEN>(literal.size() - unit);
        if (!SQL_SUCCEEDED(SQLBindParameter(
                statement, static_cast<SQLUSMALLINT>(column + 1), SQL_PARAM_INPUT, CTypeOf(form),
                form == TextForm::kUtf16 ? SQL_WLONGVARCHAR : SQL_LONGVARCHAR,
                std::max<SQLULEN>(1, static_cast<SQLULEN>(lengths_[column]) / unit), 0,
                literal.data(), static_cast<SQLLEN>(literal.size()), &lengths_[column])))
            return false;
    }
    // Binding passed on addresses only; the literals and lengths are read during this call.
    return ExecuteCountingRows(*statement_, stored);
}

}  // namespace levelizer::database
