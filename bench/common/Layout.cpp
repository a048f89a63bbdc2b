/*
 * Turns a Layout into ordered column lists, and a column list into CREATE TABLE text. The order is
 * a contract: the code that fills the output table names its columns from OutputColumns and
 * supplies the values by position, so a column moved here has to move there as well.
 */
#include "common/Layout.h"

#include "common/Sqlite.h"

namespace levelizer::bench {

namespace {

std::string Char(int width) {
    return "CHAR(" + std::to_string(width) + ")";
}
std::string VarChar(int width) {
    return "VARCHAR(" + std::to_string(width) + ")";
}

}  // namespace

std::vector<Column> InputColumns(const Layout& layout) {
    const std::string key = Char(layout.keyWidth);
    std::vector<Column> columns{{layout.child, key + " NOT NULL"}};
    if (layout.twoPart) columns.push_back({layout.child2, key});
    columns.push_back({layout.parent, key});
    if (layout.twoPart) columns.push_back({layout.parent2, key});
    if (layout.descriptions)
        columns.push_back({layout.description, VarChar(layout.descriptionWidth)});
    if (layout.contexts) columns.push_back({layout.context, Char(layout.contextWidth)});
    return columns;
}

// The level groups stop at levels - 1, because the deepest level stores only its marker, in
// Child_Prefix. With the defaults (4 levels, one key part, descriptions, no contexts) that makes 3
// leading columns, 3 groups of 3 and the final marker, 13 in all.
std::vector<Column> OutputColumns(const Layout& layout) {
    const std::string key = Char(layout.keyWidth);
    const std::string description = VarChar(layout.descriptionWidth);
    std::vector<Column> columns{{layout.child, key}};
    if (layout.twoPart) columns.push_back({layout.child2, key});
    columns.push_back({layout.parent, key});
    if (layout.twoPart) columns.push_back({layout.parent2, key});
    if (layout.descriptions) columns.push_back({layout.description, description});
    if (layout.contexts) columns.push_back({layout.context, Char(layout.contextWidth)});
    for (int n = 1; n < layout.levels; ++n) {
        const std::string level = "Level_" + std::to_string(n);
        if (layout.twoPart) {
            columns.push_back({level + "ColOne", key});
            columns.push_back({level + "ColTwo", key});
        } else {
            columns.push_back({level, key});
        }
        if (layout.descriptions) columns.push_back({"Desc_" + std::to_string(n), description});
        columns.push_back({"Prefix_" + std::to_string(n), "CHAR(1)"});
    }
    columns.push_back({"Child_Prefix", "CHAR(1)"});
    return columns;
}

// Names are quoted, but sqlType goes in as it stands, so it must already be valid SQL.
std::string CreateTableSql(const std::string& table, const std::vector<Column>& columns) {
    std::string sql = "CREATE TABLE " + QuoteName(table) + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) sql += ", ";
        sql += QuoteName(columns[i].name) + " " + columns[i].sqlType;
    }
    return sql + ")";
}

}  // namespace levelizer::bench
