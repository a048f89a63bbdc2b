#pragma once

// What the output tests share: the settings of an insert command in one place, so that each
// test changes only what it is about, and an output table made from a list of column names.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/Command.h"
#include "database/Connection.h"
#include "output/PrepareInsertCommand.h"

namespace levelizer::testing {

struct InsertSettings {
    std::string table = "Dst";
    std::string childColumn = "Code";
    std::string parentColumn = "ParentCode";
    bool description = false;
    bool context = false;
    std::string descColumn = "Name";
    std::string contextColumn = "Ctx";
    std::int16_t levels = 3;
    std::string child1Type = "200";
    std::int16_t child1Size = 12;
    std::string child2Type = "200";
    std::int16_t child2Size = 6;
    std::string parent1Type = "200";
    std::int16_t parent1Size = 12;
    std::string parent2Type = "200";
    std::int16_t parent2Size = 6;
    std::int16_t descSize = 40;
    std::string contextType = "129";
    std::int16_t contextSize = 4;
    bool twoPart = false;
};

inline std::unique_ptr<database::Command> Prepare(database::Connection& cn,
                                                  const InsertSettings& s) {
    return PrepareInsertCommand(cn, s.table, s.childColumn, s.parentColumn, s.description,
                                s.context, s.descColumn, s.contextColumn, s.levels, s.child1Type,
                                s.child1Size, s.child2Type, s.child2Size, s.parent1Type,
                                s.parent1Size, s.parent2Type, s.parent2Size, s.descSize,
                                s.contextType, s.contextSize, s.twoPart);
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
