#pragma once

#include <string>
#include <string_view>

#include "database/DataType.h"
#include "database/NullValue.h"

namespace levelizer::database {

// A command parameter: created stand-alone, then appended to a command's Parameters. Its
// Value is always text; the backend converts it to Type when the command executes, or sends
// NULL where IsNull is set, whatever Value holds.
struct Parameter {
    std::string Name;
    int Type = adEmpty;
    long Size = 0;  // 0: no size assigned
    std::string Value;
    bool IsNull = false;
};

// The value as the backends take it: a view of Value, or NullValue().
inline std::string_view ValueView(const Parameter& parameter) {
    return parameter.IsNull ? NullValue() : std::string_view(parameter.Value);
}

// Sets the value from a view, NullValue() making it NULL. Value's buffer is reused.
inline void AssignValue(Parameter& parameter, std::string_view value) {
    parameter.IsNull = IsNullValue(value);
    if (parameter.IsNull)
        parameter.Value.clear();
    else if (value.data() != parameter.Value.data() || value.size() != parameter.Value.size())
        parameter.Value.assign(value);
}

}  // namespace levelizer::database
