#pragma once

#include "database/odbc/OdbcApi.h"

#include <optional>
#include <string_view>

#include "database/DeclaredType.h"
#include "database/odbc/OdbcText.h"

namespace levelizer::database {

// The defined size that a column of unlimited length reports (varchar(max), text, xml ...).
inline constexpr long kUnlimitedSize = 2147483647;

// The DataType code and defined size of a result column from what SQLDescribeCol tells.
// Variable-length columns of unlimited length (drivers report varchar(max) with the column
// size 0 or as a long type with 2^30-1 or 2^31-1) count as the long types with the unlimited
// size, as the provider reports them, whatever driver stands behind.
FieldType FieldTypeFromSql(SQLSMALLINT sqlType, SQLULEN columnSize);

// The same for a database other than SQL Server, whose drivers describe a column by what they
// deliver rather than by its declaration: MariaDB's Unicode driver gives a VARCHAR(4) as a wide
// varchar, the SQLite driver a CHAR(4) as a varchar, psqlODBC a VARCHAR(256) as a long varchar,
// and a TEXT column has some size of the driver's. A character column therefore takes the type
// its declared type name (`typeName`, as SQL_DESC_TYPE_NAME gives it) stands for, as the SQLite
// backend types a declared column, with the length the name declares, else the one the
// database's catalog declares (`declaredLength`, see CatalogDeclaredLength), else the described
// size; a long text type has no defined size. Every other column is typed as FieldTypeFromSql
// types it.
FieldType FieldTypeAsDeclared(SQLSMALLINT sqlType, SQLULEN columnSize, std::string_view typeName,
                              std::optional<long> declaredLength = std::nullopt);

// Whether a declared type name is of a character type that takes a length and names none
// ("varchar", "CHAR"): its length is then to be asked of the catalog.
bool LengthMissingFrom(std::string_view typeName);

struct ParameterBinding {
    SQLSMALLINT sqlType = 0;
    SQLULEN columnSize = 0;
    SQLSMALLINT decimalDigits = 0;
    bool operator==(const ParameterBinding&) const = default;
};

// How a parameter of a DataType code is bound: the SQL type, and the column size and decimal
// digits for its `Size` and its text value. A text type without a size takes the value's
// length, so that no value is cut; a decimal takes the scale its text shows. Throws Error for a
// code that has no SQL type.
ParameterBinding BindingForParameter(int type, long size, std::u16string_view value,
                                     std::string_view name);

// The same for several values bound as one array: `longest` is the length of the longest value
// (in UTF-16 units) and `scale` the largest scale a decimal value shows, so that no value of
// the array is cut.
ParameterBinding BindingForParameter(int type, long size, std::size_t longest, SQLSMALLINT scale,
                                     std::string_view name);

// The scale that a decimal text shows ("12.50" has 2), at most 38.
SQLSMALLINT DecimalScaleOf(std::u16string_view value);
SQLSMALLINT DecimalScaleOf(std::string_view value);

// The form in which a parameter of a DataType code is bound: the connection's form of text
// values (`textValues`) for a character type, UTF-16 for every other, whose text a driver
// converts to a number, a date or bytes.
TextForm ParameterForm(int type, TextForm textValues);
// The same for a result column of an SQL type as SQLDescribeCol gives it.
TextForm ColumnForm(SQLSMALLINT sqlType, TextForm textValues);

}  // namespace levelizer::database
