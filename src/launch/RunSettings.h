#pragma once

#include <cstdint>
#include <string>

namespace levelizer {

// The fourteen values of one run, in the order RunConversion takes them.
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
};

}  // namespace levelizer
