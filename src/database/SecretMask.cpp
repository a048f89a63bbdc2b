#include "database/SecretMask.h"

#include <cctype>
#include <string_view>

namespace levelizer::database {

namespace {

constexpr std::string_view kMasked = "********";

bool StartsWithKeyword(std::string_view text, std::size_t at, std::string_view keyword) {
    if (at + keyword.size() > text.size()) return false;
    for (std::size_t i = 0; i < keyword.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != keyword[i]) return false;
    return true;
}

// The end of a connection-string value that starts at `begin`: a braced value ends after its
// closing brace (a doubled "}" stays inside), a plain one at the next ";".
std::size_t ValueEnd(std::string_view text, std::size_t begin) {
    std::size_t end = begin;
    if (end < text.size() && text[end] == '{') {
        for (++end; end < text.size(); ++end) {
            if (text[end] != '}') continue;
            if (end + 1 < text.size() && text[end + 1] == '}') {
                ++end;
                continue;
            }
            return end + 1;
        }
        return end;
    }
    while (end < text.size() && text[end] != ';') ++end;
    return end;
}

}  // namespace

std::vector<TextRange> PasswordValueRanges(std::string_view text) {
    static constexpr std::string_view kKeywords[] = {"pwd", "password"};
    std::vector<TextRange> ranges;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (at > 0 && std::isalnum(static_cast<unsigned char>(text[at - 1]))) continue;
        for (std::string_view keyword : kKeywords) {
            if (!StartsWithKeyword(text, at, keyword)) continue;
            std::size_t equals = at + keyword.size();
            while (equals < text.size() && text[equals] == ' ') ++equals;
            if (equals >= text.size() || text[equals] != '=') continue;
            const std::size_t begin = equals + 1;
            const std::size_t end = ValueEnd(text, begin);
            ranges.push_back({begin, end});
            at = end == begin ? begin : end - 1;
            break;
        }
    }
    return ranges;
}

SecretMask::SecretMask(std::string secret) {
    if (secret.empty()) return;
    std::string quoted;
    for (char c : secret) {
        quoted.push_back(c);
        if (c == '}') quoted.push_back(c);
    }
    if (quoted != secret) secrets_.push_back(std::move(quoted));
    secrets_.push_back(std::move(secret));
}

std::string SecretMask::Apply(std::string text) const {
    // A connection string that a driver echoes may hold a password that is not the one the
    // properties gave (an "odbc:" string carries its own): every password value goes, from
    // the last so that the earlier ranges stay where they are.
    const std::vector<TextRange> ranges = PasswordValueRanges(text);
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range)
        text.replace(range->begin, range->end - range->begin, kMasked);
    for (const auto& secret : secrets_)
        if (text.find(secret) != std::string::npos) return kWithheld;
    return text;
}

}  // namespace levelizer::database
