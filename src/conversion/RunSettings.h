#pragma once

#include <string>

#include "output/OutputLayout.h"

namespace levelizer {

// The fourteen values of one run, as the form gathers them from its settings.
struct RunSettings {
    std::string StatusFile;
    std::string InputTable;
    std::string OutputTable;
    bool IncludeParents = false;
    // The depth setting as read (LevelCountFromText), checked by the run when it makes its
    // LevelCells.
    int LevelCount = 0;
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
