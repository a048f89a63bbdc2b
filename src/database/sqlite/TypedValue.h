#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace levelizer::database::sqlite {

// What a parameter's text value becomes for its data type, as a server converts the text of a
// parameter to the parameter's type: a whole number for the integer types (within the type's
// range), a finite number for the floating types, and the text itself for every other type.
// Blanks around a number are allowed, as the servers allow them.
using TypedValue = std::variant<std::string_view, std::int64_t, double>;

// Throws Error (type mismatch) naming the parameter and the value when the text is no number
// of its type, as a server refuses such a row.
TypedValue ValueForType(int type, std::string_view text, const std::string& parameterName);

}  // namespace levelizer::database::sqlite
