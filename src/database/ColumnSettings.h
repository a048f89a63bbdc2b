#pragma once

#include <string>

namespace levelizer::database {

// The settings texts that name the columns a row is read from and written to. A child setting
// with a comma means two-part keys: both key settings then name two columns, joined by a comma.
// Every member has its default written out, so that a value may name only some of them.
struct ColumnSettings {
    std::string ChildColumn = {};
    std::string ParentColumn = {};
    std::string DescColumn = {};
    std::string ContextColumn = {};

    bool TwoPartKey() const { return ChildColumn.find(',') != std::string::npos; }
    bool Description() const { return !DescColumn.empty(); }
    bool Context() const { return !ContextColumn.empty(); }
};

}  // namespace levelizer::database
