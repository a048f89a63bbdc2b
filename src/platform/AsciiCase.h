#pragma once

#include <string>
#include <string_view>

namespace levelizer {

// Names of properties, fields, parameters and connection keywords, and the words of settings,
// compare as the provider compares them: without regard to ASCII letter case. Only A to Z
// fold, whatever locale the process runs in, so that a byte of a UTF-8 text never matches
// another.
constexpr char FoldedAsciiLetter(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldedAsciiLetter(a[i]) != FoldedAsciiLetter(b[i])) return false;
    return true;
}

inline std::string FoldAsciiCase(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = FoldedAsciiLetter(c);
    return folded;
}

}  // namespace levelizer
