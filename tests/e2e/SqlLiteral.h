#pragma once

// SQL text literals for the rows the tests insert by hand, shared by the runs on SQLite and on
// the test servers so that both write a value exactly alike.

#include <optional>
#include <string>

namespace levelizer::e2e {

// A string literal with its quotes doubled, or NULL for no value.
inline std::string SqlLiteral(const std::optional<std::string>& value) {
    if (!value) return "NULL";
    std::string out = "'";
    for (char c : *value) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

}  // namespace levelizer::e2e
