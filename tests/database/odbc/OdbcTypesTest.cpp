// The type rules that the SQLite ODBC driver cannot show: it describes every character column
// as SQL_VARCHAR and takes any column size for a parameter, where a SQL Server would not.

#include "database/odbc/OdbcTypes.h"

#include "database/odbc/OdbcApi.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "database/DataType.h"
#include "platform/Error.h"

namespace levelizer::database {
namespace {

TEST(OdbcTypes, ColumnsOfUnlimitedLengthReportTheLongTypesAndSize) {
    struct Case {
        SQLSMALLINT sqlType;
        SQLULEN columnSize;
        int type;
        long size;
    } cases[] = {
        {SQL_VARCHAR, 30, adVarChar, 30},
        {SQL_CHAR, 10, adChar, 10},
        {SQL_WVARCHAR, 4000, adVarWChar, 4000},
        {SQL_WCHAR, 5, adWChar, 5},
        {SQL_VARCHAR, 8000, adVarChar, 8000},
        // varchar(max) and nvarchar(max) as Microsoft's drivers describe them ...
        {SQL_VARCHAR, 0, adLongVarChar, kUnlimitedSize},
        {SQL_WVARCHAR, 0, adLongVarWChar, kUnlimitedSize},
        // ... and text and ntext as FreeTDS does
        {SQL_LONGVARCHAR, 2147483647, adLongVarChar, kUnlimitedSize},
        {SQL_WLONGVARCHAR, 1073741823, adLongVarWChar, kUnlimitedSize},
        {SQL_VARBINARY, 0, adLongVarBinary, kUnlimitedSize},
    };
    for (const auto& c : cases) {
        const FieldType field = FieldTypeFromSql(c.sqlType, c.columnSize);
        EXPECT_EQ(field.type, c.type) << c.sqlType << " " << c.columnSize;
        EXPECT_EQ(field.definedSize, c.size) << c.sqlType << " " << c.columnSize;
    }
}

// A character column of another database than SQL Server takes its declared type: the length
// its type name carries, else the one its catalog declares, else the described size, which
// drivers give with a long type for a column wider than their varchar (psqlODBC, the SQLite
// driver). Only a long declaration, or a long type without a size, has no defined size.
TEST(OdbcTypes, CharacterColumnsTakeTheirDeclaredLengthWhateverTheDriverDescribes) {
    struct Case {
        SQLSMALLINT sqlType;
        SQLULEN columnSize;
        const char* typeName;
        std::optional<long> catalog;
        int type;
        long size;
    } cases[] = {
        {SQL_LONGVARCHAR, 256, "varchar", 256, adVarChar, 256},
        {SQL_LONGVARCHAR, 40000, "varchar", 40000, adVarChar, 40000},
        {SQL_LONGVARCHAR, 1000, "varchar", std::nullopt, adVarChar, 1000},
        {SQL_LONGVARCHAR, 300, "CHAR", std::nullopt, adChar, 300},
        {SQL_LONGVARCHAR, 300, "NVARCHAR", 300, adVarWChar, 300},
        {SQL_VARCHAR, 255, "VARCHAR", 0, adVarChar, 0},  // declared without a length
        {SQL_WVARCHAR, 4, "varchar", std::nullopt, adVarChar, 4},
        {SQL_VARCHAR, 10, "VARCHAR(12)", 5, adVarChar, 12},
        {SQL_LONGVARCHAR, 8190, "text", 8190, adLongVarChar, 0},
        {SQL_LONGVARCHAR, 0, "varchar", std::nullopt, adLongVarChar, 0},
        {SQL_WLONGVARCHAR, 1073741823, "nvarchar", std::nullopt, adLongVarWChar, 0},
        {SQL_INTEGER, 10, "int4", std::nullopt, adInteger, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typeName) + " " + std::to_string(c.columnSize));
        const FieldType field = FieldTypeAsDeclared(c.sqlType, c.columnSize, c.typeName, c.catalog);
        EXPECT_EQ(field.type, c.type);
        EXPECT_EQ(field.definedSize, c.size);
    }
    for (const char* name : {"varchar", "CHAR", "bpchar", "nvarchar", "character varying"})
        EXPECT_TRUE(LengthMissingFrom(name)) << name;
    for (const char* name : {"VARCHAR(255)", "text", "TEXT", "int4", "date", ""})
        EXPECT_FALSE(LengthMissingFrom(name)) << name;
}

TEST(OdbcTypes, ParametersBindWithTheirSizeOrTheValuesLength) {
    struct Case {
        int type;
        long size;
        std::u16string value;
        SQLSMALLINT sqlType;
        SQLULEN columnSize;
        SQLSMALLINT digits;
    } cases[] = {
        {adVarChar, 30, u"abc", SQL_VARCHAR, 30, 0},
        {adChar, 1, u" ", SQL_CHAR, 1, 0},
        // No size assigned: the value's length in UTF-16 units, never less than one.
        {adVarWChar, 0, u"Z\u00FCrich\U0001F332", SQL_WVARCHAR, 8, 0},
        {adWChar, 0, u"", SQL_WCHAR, 1, 0},
        {adVarChar, 0, std::u16string(9000, u'x'), SQL_VARCHAR, 9000, 0},
        {adInteger, 0, u"-5", SQL_INTEGER, 10, 0},
        {adNumeric, 0, u"12.50", SQL_NUMERIC, 38, 2},
    };
    for (const auto& c : cases) {
        const ParameterBinding binding = BindingForParameter(c.type, c.size, c.value, "P");
        EXPECT_EQ(binding.sqlType, c.sqlType) << c.type;
        EXPECT_EQ(binding.columnSize, c.columnSize) << c.type;
        EXPECT_EQ(binding.decimalDigits, c.digits) << c.type;
    }
    try {
        BindingForParameter(12, 0, u"x", "Level_1");
        ADD_FAILURE() << "a variant parameter was bound";
    } catch (const Error& error) {
        EXPECT_EQ(
            error.Text(),
            "the parameter 'Level_1' has the data type 12, which the ODBC backend cannot bind");
    }
}

}  // namespace
}  // namespace levelizer::database
