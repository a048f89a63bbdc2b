#pragma once

#include <string>
#include <vector>

namespace levelizer::bench {

// The names, widths and modes of one benchmark hierarchy: what the generator writes, what the
// floors and the CTE read and write, and the switches that levelizer gets for it.
struct Layout {
    std::string inputTable = "Src";
    std::string outputTable = "Dst";
    std::string child = "Code";
    std::string child2 = "SubCode";
    std::string parent = "ParentCode";
    std::string parent2 = "ParentSubCode";
    std::string description = "Descr";
    std::string context = "Ctx";
    bool twoPart = false;
    bool descriptions = true;
    bool contexts = false;
    int keyWidth = 12;  // CHAR(n) of every key column; the underscore filler has this length
    int descriptionWidth = 60;
    int contextWidth = 8;
    int levels = 4;

    // The key column settings as levelizer takes them (two names joined by a comma).
    std::string childSetting() const { return twoPart ? child + "," + child2 : child; }
    std::string parentSetting() const { return twoPart ? parent + "," + parent2 : parent; }
};

struct Column {
    std::string name;
    std::string sqlType;
};

// The input table's columns, keys first.
std::vector<Column> InputColumns(const Layout& layout);

// The output table's columns in the order levelizer writes them: the keys, the description
// and the context, one group per level above the child's own (key or two key parts, the
// description, the marker), and the child's own marker last.
std::vector<Column> OutputColumns(const Layout& layout);

std::string CreateTableSql(const std::string& table, const std::vector<Column>& columns);

}  // namespace levelizer::bench
