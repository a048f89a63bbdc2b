#include "database/odbc/OdbcCatalog.h"

#include <algorithm>
#include <iterator>

#include "database/DeclaredType.h"
#include "database/odbc/OdbcText.h"
#include "platform/Error.h"

namespace levelizer::database {

namespace {

std::string AttributeText(SQLHSTMT statement, SQLUSMALLINT column, SQLUSMALLINT field) {
    char16_t buffer[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(
            SQLColAttributeW(statement, column, field, buffer, sizeof buffer, &length, nullptr)))
        return {};
    const auto units = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)) / sizeof(char16_t),
        std::size(buffer) - 1);
    return Utf16ToUtf8(std::u16string_view(buffer, units));
}

// A name as a search pattern that matches only itself: "_" and "%", which match any character
// and any text, and the escape itself each behind the driver's escape. A driver without an
// escape gets the name as it is, and the rows it gives are compared with the name afterwards.
std::u16string Pattern(const std::string& name, const std::u16string& escape) {
    const std::u16string units = Utf8ToUtf16(name, "name");
    if (escape.empty()) return units;
    std::u16string pattern;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (units[i] == u'_' || units[i] == u'%' || units.compare(i, escape.size(), escape) == 0)
            pattern += escape;
        pattern += units[i];
    }
    return pattern;
}

std::u16string SearchEscape(SQLHDBC connection) {
    char16_t buffer[8] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(
            SQLGetInfoW(connection, SQL_SEARCH_PATTERN_ESCAPE, buffer, sizeof buffer, &length)))
        return {};
    return std::u16string(
        buffer, std::min<std::size_t>(
                    static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)) / sizeof(char16_t),
                    std::size(buffer) - 1));
}

// A text column of the current row; nothing for NULL, or for a text longer than names are.
std::optional<std::string> TextAt(SQLHSTMT statement, SQLUSMALLINT column) {
    char16_t buffer[512] = {};
    SQLLEN length = 0;
    if (!SQL_SUCCEEDED(
            SQLGetData(statement, column, SQL_C_WCHAR, buffer, sizeof buffer, &length)) ||
        length == SQL_NULL_DATA || length < 0 || static_cast<std::size_t>(length) >= sizeof buffer)
        return std::nullopt;
    return Utf16ToUtf8(
        std::u16string_view(buffer, static_cast<std::size_t>(length) / sizeof(char16_t)));
}

// SQLColumns' result: TABLE_SCHEM, TABLE_NAME, COLUMN_NAME, TYPE_NAME and COLUMN_SIZE.
constexpr SQLUSMALLINT kSchemaColumn = 2, kTableColumn = 3, kNameColumn = 4, kTypeNameColumn = 6,
                       kSizeColumn = 7;

}  // namespace

std::optional<BaseColumn> BaseColumnOf(SQLHSTMT described, SQLUSMALLINT column) {
    BaseColumn base{AttributeText(described, column, SQL_DESC_CATALOG_NAME),
                    AttributeText(described, column, SQL_DESC_SCHEMA_NAME),
                    AttributeText(described, column, SQL_DESC_BASE_TABLE_NAME),
                    AttributeText(described, column, SQL_DESC_BASE_COLUMN_NAME)};
    if (base.table.empty() || base.column.empty()) return std::nullopt;
    return base;
}

std::optional<long> CatalogDeclaredLength(const std::shared_ptr<OdbcSession>& session,
                                          const BaseColumn& base) {
    try {
        OdbcStatementHandle statement(session);
        const SQLHSTMT handle = statement.Get();
        const std::u16string escape = SearchEscape(session->Connection());
        std::u16string catalog = Utf8ToUtf16(base.catalog, "catalog name");
        std::u16string schema = Pattern(base.schema, escape);
        std::u16string table = Pattern(base.table, escape);
        std::u16string column = Pattern(base.column, escape);
        // An empty catalog or schema is none the database has: not a name to look for.
        const auto argument = [](std::u16string& text) {
            return text.empty() ? nullptr : reinterpret_cast<SQLWCHAR*>(text.data());
        };
        const auto length = [](const std::u16string& text) {
            return static_cast<SQLSMALLINT>(text.size());
        };
        if (!SQL_SUCCEEDED(SQLColumnsW(handle, argument(catalog), length(catalog), argument(schema),
                                       length(schema), argument(table), length(table),
                                       argument(column), length(column))))
            return std::nullopt;
        std::optional<long> declared;
        for (;;) {
            const SQLRETURN fetched = SQLFetch(handle);
            if (fetched == SQL_NO_DATA) break;
            if (!SQL_SUCCEEDED(fetched)) return std::nullopt;
            // Read in the order of the columns, as some drivers only allow.
            const auto rowSchema = TextAt(handle, kSchemaColumn);
            const auto rowTable = TextAt(handle, kTableColumn);
            const auto rowColumn = TextAt(handle, kNameColumn);
            if (rowTable != base.table || rowColumn != base.column ||
                (!base.schema.empty() && rowSchema != base.schema))
                continue;
            // Two rows for one column are no answer.
            if (declared) return std::nullopt;
            const auto typeName = TextAt(handle, kTypeNameColumn);
            if (!typeName) return std::nullopt;
            const long inName = FieldTypeFromDeclaration(*typeName).definedSize;
            SQLINTEGER size = 0;
            SQLLEN indicator = 0;
            if (inName > 0)
                declared = inName;
            else if (SQL_SUCCEEDED(SQLGetData(handle, kSizeColumn, SQL_C_SLONG, &size, sizeof size,
                                              &indicator)) &&
                     indicator != SQL_NULL_DATA && size >= 0)
                declared = size;
            else
                return std::nullopt;
        }
        SQLFreeStmt(handle, SQL_CLOSE);
        return declared;
    } catch (const Error&) {
        return std::nullopt;  // only a better answer than the driver's description
    }
}

}  // namespace levelizer::database
