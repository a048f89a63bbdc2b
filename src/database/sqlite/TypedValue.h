#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

namespace levelizer::database::sqlite {

// What a parameter's text value is bound as for its data type. A text that is exactly what
// SQLite writes for a number of the parameter's kind (a whole number for the integer types,
// a floating one for the floating types) is bound as that number, so that a column without a
// declared type holds the number a server's column would, and a text column the very same
// text. Every other text is bound as the text itself: the column keeps it or converts it by
// its own affinity, just as it takes the same text in an INSERT of SQLite's own (a column
// declared INTEGER holds 'A' or ' 7' as text). So no value that SQLite takes is refused.
using TypedValue = std::variant<std::string_view, std::int64_t, double>;

TypedValue ValueForType(int type, std::string_view text);

}  // namespace levelizer::database::sqlite
