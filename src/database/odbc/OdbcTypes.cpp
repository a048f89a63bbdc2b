/*
 * Translates between ODBC's SQL type codes and the program's DataType codes, in both directions
 * and without any state. For result columns, FieldTypeFromSql maps what the driver describes, and
 * FieldTypeAsDeclared corrects that for character columns from the declared type name. For
 * parameters, BindingForParameter goes the other way and picks the SQL type, column size and scale
 * to bind with. ParameterForm and ColumnForm decide which values may travel in the connection's
 * own text form.
 */
#include "database/odbc/OdbcTypes.h"

#include "database/odbc/OdbcApi.h"

#include <algorithm>
#include <string>

#include "database/DataType.h"
#include "platform/Error.h"

namespace levelizer::database {

namespace {

// SQL Server's own column type for xml, which no ODBC header names.
constexpr SQLSMALLINT kSqlServerXml = -152;

// The bound is 2^30-1, so the sizes 0, 1073741823 and 2147483647 all count as unlimited, while
// varchar(8000) does not.
bool Unlimited(SQLULEN columnSize) {
    return columnSize == 0 || columnSize >= 1073741823;
}

// The cast cannot overflow a 32-bit long, since any size from 2^30-1 up has already become
// kUnlimitedSize.
long Characters(SQLULEN columnSize) {
    return Unlimited(columnSize) ? kUnlimitedSize : static_cast<long>(columnSize);
}

// Picks between a type and its long counterpart: a varchar of size 50 gives adVarChar with 50, one
// of size 0 gives adLongVarChar with kUnlimitedSize.
FieldType Variable(int type, int longType, SQLULEN columnSize) {
    if (Unlimited(columnSize)) return {longType, kUnlimitedSize};
    return {type, static_cast<long>(columnSize)};
}

// An empty value still gets a column size of 1, since a driver may refuse a character or binary
// parameter of size 0.
SQLULEN AtLeastOne(std::size_t length) {
    return std::max<SQLULEN>(1, length);
}

}  // namespace

namespace {

// Binding a decimal with the scale its text shows keeps every digit the text has.
template <typename Text>
SQLSMALLINT ScaleOf(Text value) {
    // Counts the digits straight after the first point and stops at anything else: "12.50" gives
    // 2, "1.5E3" gives 1, "7" and "7." give 0.
    const auto point = value.find('.');
    if (point == Text::npos) return 0;
    SQLSMALLINT digits = 0;
    for (std::size_t i = point + 1; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        ++digits;
    // 38 is also the precision that BindingForParameter binds decimals with, and a scale must not
    // exceed its precision.
    return std::min<SQLSMALLINT>(digits, 38);
}

}  // namespace

SQLSMALLINT DecimalScaleOf(std::u16string_view value) {
    return ScaleOf(value);
}

SQLSMALLINT DecimalScaleOf(std::string_view value) {
    return ScaleOf(value);
}

// Fixed-size types report a constant size and ignore columnSize; only character, binary and
// unknown types make use of it.
FieldType FieldTypeFromSql(SQLSMALLINT sqlType, SQLULEN columnSize) {
    switch (sqlType) {
        case SQL_CHAR:
            return {adChar, Characters(columnSize)};
        case SQL_VARCHAR:
            return Variable(adVarChar, adLongVarChar, columnSize);
        case SQL_LONGVARCHAR:
            return {adLongVarChar, kUnlimitedSize};
        case SQL_WCHAR:
            return {adWChar, Characters(columnSize)};
        case SQL_WVARCHAR:
            return Variable(adVarWChar, adLongVarWChar, columnSize);
        case SQL_WLONGVARCHAR:
        case kSqlServerXml:
            return {adLongVarWChar, kUnlimitedSize};
        case SQL_BINARY:
            return {adBinary, Characters(columnSize)};
        case SQL_VARBINARY:
            return Variable(adVarBinary, adLongVarBinary, columnSize);
        case SQL_LONGVARBINARY:
            return {adLongVarBinary, kUnlimitedSize};
        case SQL_BIT:
            return {adBoolean, 2};
        case SQL_TINYINT:
            return {adUnsignedTinyInt, 1};
        case SQL_SMALLINT:
            return {adSmallInt, 2};
        case SQL_INTEGER:
            return {adInteger, 4};
        case SQL_BIGINT:
            return {adBigInt, 8};
        case SQL_REAL:
            return {adSingle, 4};
        // In ODBC SQL_FLOAT is a double-precision type; the single-precision one is SQL_REAL.
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return {adDouble, 8};
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            return {adNumeric, 19};
        case SQL_TYPE_DATE:
        // SQL_DATE, like SQL_TIME and SQL_TIMESTAMP below, is the ODBC 2 code, which a driver may
        // still report in place of the SQL_TYPE_ one.
        case SQL_DATE:
            return {adDBDate, 6};
        case SQL_TYPE_TIME:
        case SQL_TIME:
            return {adDBTime, 6};
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
            return {adDBTimeStamp, 16};
        case SQL_GUID:
            return {adGUID, 16};
        default:
            // Every value is read as text, so a type without a code of its own is text.
            return Variable(adVarWChar, adLongVarWChar, columnSize);
    }
}

namespace {

// Long binary is left out because the callers ask only about types already known to be character
// types.
bool IsLong(int type) {
    return type == adLongVarChar || type == adLongVarWChar;
}

}  // namespace

bool LengthMissingFrom(std::string_view typeName) {
    const FieldType declared = FieldTypeFromDeclaration(typeName);
    return IsCharacterType(declared.type) && !IsLong(declared.type) && declared.definedSize == 0;
}

// Sources are tried from the most to the least exact: the length in the type name, the catalog's
// length, then the described size. A column that is not of a character type by both its
// description and its name keeps the described type.
FieldType FieldTypeAsDeclared(SQLSMALLINT sqlType, SQLULEN columnSize, std::string_view typeName,
                              std::optional<long> declaredLength) {
    const FieldType described = FieldTypeFromSql(sqlType, columnSize);
    if (!IsCharacterType(described.type) || typeName.empty()) return described;
    const FieldType declared = FieldTypeFromDeclaration(typeName);
    if (!IsCharacterType(declared.type)) return described;
    // A long type reports size 0 here, unlike FieldTypeFromSql, which reports kUnlimitedSize.
    if (IsLong(declared.type)) return {declared.type, 0};
    if (declared.definedSize > 0) return declared;
    // A name without its length ("varchar", as most drivers give it): the length the catalog
    // declares, where it could be asked.
    if (declaredLength) return {declared.type, *declaredLength};
    // Else the described size. A driver describes a column wider than it gives a varchar as
    // (psqlODBC's MaxVarcharSize, 255 for the SQLite driver) as a long type, with the declared
    // length still as its size; only a long type without one is long.
    if (IsLong(described.type)) {
        // A column declared "varchar" that the driver describes as SQL_LONGVARCHAR with size 300
        // thus comes out as adVarChar with 300.
        if (!Unlimited(columnSize)) return {declared.type, static_cast<long>(columnSize)};
        // With no usable size the column becomes a long type, but its width still follows the
        // declaration and not what the driver delivers.
        const bool wide = declared.type == adWChar || declared.type == adVarWChar;
        return {wide ? adLongVarWChar : adLongVarChar, 0};
    }
    return {declared.type, described.definedSize};
}

TextForm ParameterForm(int type, TextForm textValues) {
    return IsCharacterType(type) ? textValues : TextForm::kUtf16;
}

// The cases name the plain character types only. SQL Server's xml and unknown types are therefore
// fetched as UTF-16, although FieldTypeFromSql types them as text.
TextForm ColumnForm(SQLSMALLINT sqlType, TextForm textValues) {
    switch (sqlType) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
            return textValues;
        default:
            return TextForm::kUtf16;
    }
}

ParameterBinding BindingForParameter(int type, long size, std::u16string_view value,
                                     std::string_view name) {
    const bool decimal = type == adDecimal || type == adNumeric;
    // The text is searched for a scale only for the two decimal types, the only ones whose binding
    // uses it.
    return BindingForParameter(type, size, value.size(), decimal ? DecimalScaleOf(value) : 0, name);
}

ParameterBinding BindingForParameter(int type, long size, std::size_t longest, SQLSMALLINT scale,
                                     std::string_view name) {
    // A declared size wins over the value's length: size 20 with a value of 5 units binds 20, size
    // 0 binds 5, and size 0 with an empty value binds 1.
    const SQLULEN textSize = size > 0 ? static_cast<SQLULEN>(size) : AtLeastOne(longest);
    // Binary values arrive as hexadecimal text with two digits to a byte, so a longest value of 8
    // units needs 4 bytes.
    const SQLULEN byteSize = size > 0 ? static_cast<SQLULEN>(size) : AtLeastOne(longest / 2);
    switch (type) {
        case adChar:
            return {SQL_CHAR, textSize, 0};
        case adVarChar:
            return {SQL_VARCHAR, textSize, 0};
        case adLongVarChar:
            return {SQL_LONGVARCHAR, textSize, 0};
        case adWChar:
            return {SQL_WCHAR, textSize, 0};
        case adVarWChar:
            return {SQL_WVARCHAR, textSize, 0};
        case adLongVarWChar:
            return {SQL_WLONGVARCHAR, textSize, 0};
        case adBinary:
            return {SQL_BINARY, byteSize, 0};
        case adVarBinary:
            return {SQL_VARBINARY, byteSize, 0};
        case adLongVarBinary:
            return {SQL_LONGVARBINARY, byteSize, 0};
        case adBoolean:
            // From here to the GUID the column sizes are fixed by the type: decimal digits for
            // numbers, characters of the text form for dates, times and GUIDs. The parameter's own
            // size is ignored.
            return {SQL_BIT, 1, 0};
        case adTinyInt:
        case adUnsignedTinyInt:
            return {SQL_TINYINT, 3, 0};
        case adSmallInt:
            return {SQL_SMALLINT, 5, 0};
        case adInteger:
            return {SQL_INTEGER, 10, 0};
        case adBigInt:
            return {SQL_BIGINT, 19, 0};
        case adSingle:
            return {SQL_REAL, 7, 0};
        case adDouble:
            return {SQL_DOUBLE, 15, 0};
        case adCurrency:
            return {SQL_DECIMAL, 19, 4};
        case adDecimal:
            // The digits left of the point get what the scale leaves: "12.50" binds as 38 with
            // scale 2, which leaves 36 of them.
            return {SQL_DECIMAL, 38, scale};
        case adNumeric:
            return {SQL_NUMERIC, 38, scale};
        case adDBDate:
            return {SQL_TYPE_DATE, 10, 0};
        case adDBTime:
            return {SQL_TYPE_TIME, 8, 0};
        // adDate is bound as a timestamp, unlike adDBDate, so a time of day in it is kept. 23 is
        // the length of "yyyy-mm-dd hh:mm:ss.fff", with 3 digits of fraction.
        case adDate:
        case adDBTimeStamp:
            return {SQL_TYPE_TIMESTAMP, 23, 3};
        case adGUID:
            return {SQL_GUID, 36, 0};
        default:
            throw Error(Error::kDatabase, "the parameter '" + std::string(name) +
                                              "' has the data type " + std::to_string(type) +
                                              ", which the ODBC backend cannot bind");
    }
}

}  // namespace levelizer::database
