#pragma once

// What the output tests share: the settings of an insert command in one place, so that each
// test changes only what it is about, and an output table made from a list of column names.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/Command.h"
#include "database/Connection.h"
#include "database/DataType.h"
#include "output/OutputLayout.h"
#include "output/PrepareInsertCommand.h"

namespace levelizer::testing {

// The output table and what its layout is made from. The flags follow the names as in a run:
// a comma in the child setting means two-part keys, a description or context column is
// written only when `description` or `context` is set.
struct InsertSettings {
    std::string table = "Dst";
    std::string childColumn = "Code";
    std::string parentColumn = "ParentCode";
    bool description = false;
    bool context = false;
    std::string descColumn = "Name";
    std::string contextColumn = "Ctx";
    std::int16_t levels = 3;
    SourceFields fields = {.child1 = {database::adVarChar, 12},
                           .child2 = {database::adVarChar, 6},
                           .parent1 = {database::adVarChar, 12},
                           .parent2 = {database::adVarChar, 6},
                           .context = {database::adChar, 4},
                           .descSize = 40};

    OutputLayout Layout() const {
        return OutputLayout({childColumn, parentColumn, description ? descColumn : "",
                             context ? contextColumn : ""},
                            fields, LevelCells(levels));
    }
};

inline InsertCommand PrepareWithPlan(database::Connection& cn, const InsertSettings& s) {
    return PrepareInsertCommand(cn, s.table, s.Layout());
}

inline std::unique_ptr<database::Command> Prepare(database::Connection& cn,
                                                  const InsertSettings& s) {
    return PrepareWithPlan(cn, s).command;
}

// CREATE TABLE with the names double-quoted as SQLite spells a quoted name, all TEXT.
inline std::string CreateTable(const std::string& table, const std::vector<std::string>& names,
                               const std::string& constraints = "") {
    std::string sql = "CREATE TABLE \"" + table + "\" (";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) sql += ", ";
        sql += "\"" + names[i] + "\" TEXT";
    }
    if (!constraints.empty()) sql += ", " + constraints;
    return sql + ")";
}

inline std::vector<std::string> ParameterNames(database::Command& cmd) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < cmd.Parameters().Count(); ++i)
        names.push_back(cmd.Parameters().Item(i).Name);
    return names;
}

}  // namespace levelizer::testing
