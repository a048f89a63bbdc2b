#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace levelizer::database {

// SQLite knows the declared type of a result column only when the column is a bare column
// reference; RTRIM("Code") AS Child1 has none. A server reports the type of the column inside
// such a function, and the callers size their output after it. So for a SELECT whose select
// items wrap one column in a function that keeps the column's type (RTRIM, LTRIM, TRIM,
// UPPER, LOWER), this gives the same statement with each such item replaced by the bare
// column reference, alias and everything else unchanged. Preparing that probe lets SQLite
// itself resolve each column (table, alias, quoting, letter case), so the declared type read
// from the probe is exactly that column's. Nothing when the text is not such a SELECT, when
// its select list does not have `columnCount` items (a "*" among them) or when no item wraps
// a column.
std::optional<std::string> UnwrapColumnFunctions(std::string_view sqliteStatement,
                                                 std::size_t columnCount);

// The same statement with every item that is one column, bare or in such a function, reduced to
// the column reference alone, its alias dropped: SELECT "Code", "Name" FROM "Units". Some
// drivers (the SQLite ODBC driver) name an aliased column's base column by its alias; the bare
// reference they name by itself. Nothing in the same cases as above, no item being a column
// among them.
std::optional<std::string> BareColumnReferences(std::string_view statement,
                                                std::size_t columnCount);

// The same statement with the column inside each such item cast to text first:
// RTRIM(CAST("Ctx" AS TEXT)) AS Context. PostgreSQL has no RTRIM of a number or a date and
// does not convert one to text for it, as the other databases do; the text a character
// column gives is the same either way. Nothing in the same cases as above, the select list of
// any length.
std::optional<std::string> CastWrappedColumnsToText(std::string_view statement);

}  // namespace levelizer::database
