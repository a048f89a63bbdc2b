/*
 * Both functions work on single bytes without validating the UTF-8: one rewrites control
 * characters as printable escapes, the other cuts a line by counting lead bytes.
 */
#include "platform/TerminalText.h"

#include <cstdio>

namespace levelizer {

std::string ShownOnTerminal(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    char escape[8];
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
        } else if (byte == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            std::snprintf(escape, sizeof escape, "\\u%04X",
                          static_cast<unsigned char>(text[i + 1]));
            shown += escape;
            ++i;
        } else {
            shown += text[i];
        }
    }
    return shown;
}

std::string_view FitToColumns(std::string_view text, int columns) {
    int shown = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A continuation byte belongs to the character before it.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // With 5 columns "abcde" comes back as "abcd"; with 1 or fewer nothing is left.
        if (++shown >= columns) return text.substr(0, i);
    }
    return text;
}

}  // namespace levelizer
