#pragma once

#include <cstdint>
#include <string>

#include "output/OutputLayout.h"

namespace levelizer {

// The fourteen values of one run, as the form gathers them from its settings.
struct RunSettings {
    std::string StatusFile;
    std::string InputTable;
    std::string OutputTable;
    bool IncludeParents = false;
    int16_t Depth = 0;  // the depth setting plus one
    std::string ChildColumn;
    std::string ParentColumn;
    std::string DescColumn;
    std::string ContextColumn;
    std::string ServerName;
    std::string Database;
    bool Trusted = false;
    std::string UserName;
    std::string Password;

    ColumnSettings Columns() const {
        return {ChildColumn, ParentColumn, DescColumn, ContextColumn};
    }
};

}  // namespace levelizer
