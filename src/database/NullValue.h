#pragma once

#include <string_view>

namespace levelizer::database {

// Parameter values travel as text, most of the way as views of texts they do not own. A NULL
// travels the same way: as an empty view of this one character, which no text of a row is.
// Every backend binds such a view as NULL, and whatever copies a value asks IsNullValue
// first, since the copy of an empty view is an empty text. An empty view of anywhere else is
// the empty text.
inline constexpr char kNullValueMark = '\0';

constexpr std::string_view NullValue() {
    return {&kNullValueMark, 0};
}

constexpr bool IsNullValue(std::string_view value) {
    return value.data() == &kNullValueMark;
}

}  // namespace levelizer::database
