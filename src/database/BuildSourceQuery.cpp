/*
 * Builds the SELECT text in one string, with two or four key columns depending on whether the
 * child setting holds a comma. A two-part setting is cut into views first and each part is quoted
 * on its own afterwards.
 */
#include "database/BuildSourceQuery.h"

#include <utility>

#include "database/QuoteName.h"
#include "platform/Error.h"

namespace levelizer::database {

namespace {

// The first two comma-separated parts of a two-part column setting.
std::pair<std::string_view, std::string_view> TwoParts(std::string_view setting,
                                                       const char* which) {
    // The two-part case is chosen by a comma in the child setting, so of the two settings only the
    // parent one can fail here.
    const std::size_t comma = setting.find(',');
    if (comma == std::string_view::npos)
        throw Error(Error::kOutOfRange, std::string("the ") + which + " column setting '" +
                                            std::string(setting) +
                                            "' names one column, but the key has two parts");
    std::string_view second = setting.substr(comma + 1);
    // Without a further comma, find gives npos and substr keeps the whole rest: "A,B" and "A,B,C"
    // both give "B", while "A," gives an empty second name. Spaces around a comma stay part of the
    // names.
    second = second.substr(0, second.find(','));
    return {setting.substr(0, comma), second};
}

// The alias goes in unquoted, so it must be a plain identifier, as the fixed ones passed below
// are.
void AppendTrimmed(std::string& sql, std::string_view column, const char* alias) {
    sql += "RTRIM(";
    sql += QuoteName(column);
    sql += ") AS ";
    sql += alias;
}

}  // namespace

std::string BuildSourceQuery(const ColumnSettings& columns, std::string_view inputTable) {
    std::string sql = "SELECT ";
    if (columns.TwoPartKey()) {
        const auto [child1, child2] = TwoParts(columns.ChildColumn, "child");
        const auto [parent1, parent2] = TwoParts(columns.ParentColumn, "parent");
        AppendTrimmed(sql, child1, "Child1");
        sql += ", ";
        AppendTrimmed(sql, child2, "Child2");
        sql += ", ";
        AppendTrimmed(sql, parent1, "Parent1");
        sql += ", ";
        AppendTrimmed(sql, parent2, "Parent2");
    } else {
        AppendTrimmed(sql, columns.ChildColumn, "Child1");
        sql += ", ";
        AppendTrimmed(sql, columns.ParentColumn, "Parent1");
    }
    if (columns.Description()) {
        sql += " ,";
        sql += QuoteName(columns.DescColumn);
        sql += " AS AccDesc";
    }
    if (columns.Context()) {
        sql += " , ";
        AppendTrimmed(sql, columns.ContextColumn, "Context");
    }
    sql += " FROM ";
    sql += QuoteName(inputTable);
    return sql;
}

}  // namespace levelizer::database
