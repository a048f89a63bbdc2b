#include "database/QuoteName.h"

#include <optional>

namespace levelizer::database {

namespace {

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

void AppendQuoted(std::string& out, std::string_view part) {
    out += '[';
    for (char c : part) {
        if (c == ']') out += ']';
        out += c;
    }
    out += ']';
}

// A part written as [ ... ] (with "]]" inside) that ends at the end of the name or at a dot
// (blanks allowed before either): its unquoted text, and `pos` moved past it.
std::optional<std::string> BracketedPart(std::string_view name, std::size_t& pos) {
    if (pos >= name.size() || name[pos] != '[') return std::nullopt;
    std::string text;
    std::size_t i = pos + 1;
    for (;; ++i) {
        if (i >= name.size()) return std::nullopt;  // never closed: not a quoted part
        if (name[i] == ']') {
            if (i + 1 < name.size() && name[i + 1] == ']') {
                text += ']';
                ++i;
                continue;
            }
            break;
        }
        text += name[i];
    }
    std::size_t after = i + 1;
    while (after < name.size() && name[after] == ' ') ++after;
    if (after < name.size() && name[after] != '.') return std::nullopt;  // "[a]b": not quoted
    pos = after;
    return text;
}

}  // namespace

std::string QuoteName(std::string_view name) {
    name = TrimBlanks(name);
    std::string out;
    out.reserve(name.size() + 4);
    std::size_t pos = 0;
    for (;;) {
        while (pos < name.size() && name[pos] == ' ') ++pos;
        if (auto quoted = BracketedPart(name, pos)) {
            AppendQuoted(out, *quoted);
        } else {
            std::size_t dot = name.find('.', pos);
            if (dot == std::string_view::npos) dot = name.size();
            AppendQuoted(out, TrimBlanks(name.substr(pos, dot - pos)));
            pos = dot;
        }
        if (pos >= name.size()) break;
        out += '.';  // name[pos] is the dot after this part
        ++pos;
    }
    return out;
}

}  // namespace levelizer::database
