#include "floors/Cte.h"

#include <stdexcept>

#include "common/Sqlite.h"

namespace levelizer::bench {

std::string CteInsertSql(const Layout& layout, const std::string& filler, bool includeParents) {
    if (layout.twoPart || layout.contexts) {
        throw std::runtime_error("the CTE is written for single-part keys without context");
    }
    const bool desc = layout.descriptions;
    const int levels = layout.levels;
    const std::string fill = QuoteText(filler);
    auto n = [](int level) { return std::to_string(level); };

    std::string sql = "INSERT INTO " + QuoteName(layout.outputTable) + " (";
    const auto columns = OutputColumns(layout);
    for (std::size_t i = 0; i < columns.size(); ++i)
        sql += (i ? ", " : "") + QuoteName(columns[i].name);
    sql += ")\nWITH RECURSIVE\n";

    // Keys trimmed as CHAR columns deliver them; a null or underscore-filled parent is none.
    sql += "source_rows(c, p, d) AS MATERIALIZED (SELECT RTRIM(" + QuoteName(layout.child) +
           "), CASE WHEN " + QuoteName(layout.parent) + " IS NULL OR RTRIM(" +
           QuoteName(layout.parent) + ") = " + fill + " THEN '' ELSE RTRIM(" +
           QuoteName(layout.parent) + ") END, " + (desc ? QuoteName(layout.description) : "''") +
           " FROM " + QuoteName(layout.inputTable) + "),\n";
    sql += "rec(c, p, d) AS MATERIALIZED (SELECT c, p, d FROM source_rows WHERE c <> p),\n";
    sql += "parents(k) AS MATERIALIZED (SELECT DISTINCT p FROM source_rows),\n";

    // tree: every record with its number of ancestors a and the first L of them, top first.
    sql += "tree(c, p, d, a";
    for (int l = 1; l <= levels; ++l) sql += ", k" + n(l) + ", d" + n(l);
    sql += ") AS (\n  SELECT c, p, d, 0";
    for (int l = 1; l <= levels; ++l) sql += ", CAST(NULL AS TEXT), CAST(NULL AS TEXT)";
    sql += " FROM rec WHERE p = ''\n  UNION ALL\n  SELECT c, p, d, 1, p, ''";
    for (int l = 2; l <= levels; ++l) sql += ", CAST(NULL AS TEXT), CAST(NULL AS TEXT)";
    sql += " FROM rec WHERE p <> '' AND p NOT IN (SELECT c FROM rec)\n  UNION ALL\n";
    sql += "  SELECT r.c, r.p, r.d, t.a + 1";
    for (int l = 1; l <= levels; ++l) {
        const std::string here = "t.a = " + n(l - 1);
        sql += ", CASE WHEN " + here + " THEN t.c ELSE t.k" + n(l) + " END";
        sql += ", CASE WHEN " + here + " THEN t.d ELSE t.d" + n(l) + " END";
    }
    sql += "\n  FROM tree t JOIN rec r ON r.p = t.c)\n";

    // Level l: the ancestor on it, else the record itself; markers " " down to the level below
    // the record's own (there "?" unless the record is a top or somebody's parent), "?" below.
    auto marker = [&](int l) {
        return "CASE WHEN a >= " + n(l - 1) + " THEN ' ' WHEN a = " + n(l - 2) +
               " THEN CASE WHEN p = '' OR isparent THEN ' ' ELSE '?' END ELSE '?' END";
    };
    sql += "SELECT c, CASE WHEN TRIM(p) = '' THEN " + fill + " ELSE p END";
    if (desc) sql += ", d";
    for (int l = 1; l < levels; ++l) {
        sql += ",\n  CASE WHEN a >= " + n(l) + " THEN k" + n(l) + " ELSE c END";
        if (desc) sql += ", CASE WHEN a >= " + n(l) + " THEN d" + n(l) + " ELSE d END";
        sql += ", " + marker(l);
    }
    sql += ",\n  " + marker(levels) + "\n";
    sql += "FROM (SELECT tree.*, c IN (SELECT k FROM parents) AS isparent FROM tree) AS walked";
    if (!includeParents) sql += " WHERE NOT isparent";
    return sql;
}

}  // namespace levelizer::bench
