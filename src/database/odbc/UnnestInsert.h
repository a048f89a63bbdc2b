#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/odbc/OdbcText.h"

namespace levelizer::database {

// An INSERT of one row of markers, "INSERT INTO [t] ([a],[b]) VALUES (?,?)", as one statement
// that takes a whole batch of rows in one array parameter per column:
// "INSERT INTO [t] ([a],[b]) SELECT unnest(CAST(? AS text[])), unnest(CAST(? AS int4[]))".
// A PostgreSQL server compiles that once per batch, where an INSERT of many rows of markers
// has it compile every row's expressions, and its driver handles one parameter per column
// instead of one per value. Only the statements the program writes take this form: names in
// square brackets, one marker for each column.
class UnnestInsert {
public:
    // Nothing for any other statement.
    static std::optional<UnnestInsert> From(std::string_view statement);

    // The table as the statement names it, in square brackets ("[dbo].[Units]").
    const std::string& Table() const { return table_; }
    // The columns' names as they are, without brackets.
    const std::vector<std::string>& Columns() const { return columns_; }
    // The statement for arrays of these element types, one for each column, in the driver's
    // dialect: `head` is Head() as the driver reads it (names quoted its way).
    static std::string Text(std::string_view head, std::span<const std::string_view> elementTypes);
    // "INSERT INTO [t] ([a],[b]) ", in square brackets.
    const std::string& Head() const { return head_; }

private:
    UnnestInsert(std::string head, std::string table, std::vector<std::string> columns)
        : head_(std::move(head)), table_(std::move(table)), columns_(std::move(columns)) {}
    std::string head_;
    std::string table_;
    std::vector<std::string> columns_;
};

// Appends to `literal` the array literal the server reads as these values: each element in
// double quotes, with a double quote or backslash inside escaped by a backslash, so that no
// value (braces, commas, "NULL", blanks) is read as anything but itself; NullValue() is the
// bare NULL. `values` are in the driver's `form`, and so is what is appended.
void AppendArrayLiteral(std::span<const std::string_view> values, TextForm form,
                        std::string& literal);

}  // namespace levelizer::database
