#pragma once

#include <string>

#include "database/DataType.h"

namespace levelizer::database {

// A command parameter: created stand-alone, then appended to a command's Parameters. Its
// Value is always text; the backend converts it to Type when the command executes.
struct Parameter {
    std::string Name;
    int Type = adEmpty;
    long Size = 0;  // 0: no size assigned
    int Direction = adParamInput;
    std::string Value;
};

}  // namespace levelizer::database
