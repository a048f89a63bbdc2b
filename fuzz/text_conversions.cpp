// The text conversions of the settings (include-parents and trusted as Booleans, the depth as a
// rounded 16-bit number) against a plain model of their rules, for any text: a number is an
// optional sign, digits and an optional "." with digits, blanks and tabs around it; a number
// rounds to the nearest integer with a tie going to the even one; a result outside the 16-bit
// range is the overflow error and any other text the type-mismatch error.
//
// Input: one byte picks the addend (-8 to 7; the program itself adds 1 to the depth), the rest
// is the text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "output/LevelCells.h"
#include "platform/Error.h"
#include "platform/TextConversions.h"

namespace {

using levelizer::Error;
using levelizer::ErrorNumber;

[[noreturn]] void Fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "property violated: %s (text of %zu bytes)\n", what, text.size());
    std::abort();
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The model's reading of a number: sign, integer digits and fraction digits as written.
struct Number {
    bool negative = false;
    std::string integer;
    std::string fraction;
};

std::optional<Number> ModelParse(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    Number n;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) n.negative = text[i++] == '-';
    while (i < text.size() && IsDigit(text[i])) n.integer += text[i++];
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) n.fraction += text[i++];
    }
    if (i != text.size() || (n.integer.empty() && n.fraction.empty())) return std::nullopt;
    return n;
}

bool AllZero(const std::string& digits) {
    return digits.find_first_not_of('0') == std::string::npos;
}

// The rounded sum, or nullopt when it lies outside the 16-bit range.
std::optional<int> ModelRound(const Number& n, int addend) {
    std::string integer = n.integer;
    integer.erase(0, integer.find_first_not_of('0') == std::string::npos
                         ? integer.size()
                         : integer.find_first_not_of('0'));
    if (integer.size() > 6) return std::nullopt;  // at least a million, whatever the addend
    const long whole = integer.empty() ? 0 : std::stol(integer);
    // The fraction against one half: -1 below, 0 exactly, 1 above, and whether it is zero.
    const bool zero = AllZero(n.fraction);
    int half = -1;
    if (!zero) {
        std::string f = n.fraction;
        while (!f.empty() && f.back() == '0') f.pop_back();
        half = f[0] < '5' ? -1 : f[0] > '5' ? 1 : f.size() == 1 ? 0 : 1;
    }
    // value = sign * (whole + fraction) + addend, rounded.
    long base = (n.negative ? -whole : whole) + addend;
    long rounded = base;
    if (!zero) {
        // Towards the sign: the two neighbours are base and base +/- 1.
        const long away = n.negative ? base - 1 : base + 1;
        if (half > 0) rounded = away;
        if (half == 0) rounded = (away % 2 == 0) ? away : base;
    }
    if (rounded < -32768 || rounded > 32767) return std::nullopt;
    return static_cast<int>(rounded);
}

void CheckNumber(std::string_view text, int addend) {
    const auto model = ModelParse(text);
    const auto parsed = levelizer::ParseDecimalText(text);
    if (model.has_value() != parsed.has_value()) Fail("ParseDecimalText accepts differently", text);
    if (parsed) {
        const auto& p = *parsed;
        if (!p.integerDigits.empty() && p.integerDigits.front() == '0')
            Fail("integer digits keep a leading zero", text);
        if (!p.fractionDigits.empty() && p.fractionDigits.back() == '0')
            Fail("fraction digits keep a trailing zero", text);
        if (p.IsZero() && p.negative) Fail("a zero is negative", text);
    }

    std::optional<int> expected;
    if (model) expected = ModelRound(*model, addend);
    try {
        const int16_t got = levelizer::RoundedInt16FromText(text, addend, "the text");
        if (!expected || *expected != got) Fail("RoundedInt16FromText rounds differently", text);
    } catch (const Error& e) {
        const ErrorNumber want = model ? Error::kOverflow : Error::kTypeMismatch;
        if (e.Number() != want || expected) Fail("RoundedInt16FromText fails differently", text);
        // The message quotes the text only in its shortened form.
        if (std::string_view(e.what()).size() > 200) Fail("an error text is unbounded", text);
    }
}

void CheckBoolean(std::string_view text) {
    std::string_view word = text;
    while (!word.empty() && IsBlank(word.front())) word.remove_prefix(1);
    while (!word.empty() && IsBlank(word.back())) word.remove_suffix(1);
    std::string lower(word);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    std::optional<bool> expected;
    if (lower == "true") expected = true;
    if (lower == "false") expected = false;
    if (!expected) {
        if (auto n = ModelParse(word)) expected = !(AllZero(n->integer) && AllZero(n->fraction));
    }
    try {
        const bool got = levelizer::BooleanFromText(text, "the text");
        if (!expected || *expected != got) Fail("BooleanFromText reads differently", text);
    } catch (const Error& e) {
        if (expected || e.Number() != Error::kTypeMismatch)
            Fail("BooleanFromText fails differently", text);
    }
}

void CheckQuoted(std::string_view text) {
    const std::string quoted = levelizer::QuotedForMessage(text);
    if (quoted.size() < 2 || quoted.front() != '\'' || quoted.back() != '\'')
        Fail("QuotedForMessage does not quote", text);
    const std::string_view inner = std::string_view(quoted).substr(1, quoted.size() - 2);
    if (inner == text) return;
    // Shortened: a prefix of the text, then "...", and never a split UTF-8 sequence.
    if (inner.size() < 3 || inner.substr(inner.size() - 3) != "..." || inner.size() > 64)
        Fail("QuotedForMessage shortens wrongly", text);
    const std::string_view kept = inner.substr(0, inner.size() - 3);
    if (text.substr(0, kept.size()) != kept) Fail("QuotedForMessage changes the text", text);
    if (kept.size() < text.size() &&
        (static_cast<unsigned char>(text[kept.size()]) & 0xC0) == 0x80 && kept.size() > 0)
        Fail("QuotedForMessage splits a character", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int addend = static_cast<int>(data[0] % 16) - 8;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    CheckNumber(text, addend);
    CheckNumber(text, 1);  // the depth setting: LevelCountFromText adds one first
    CheckBoolean(text);
    CheckQuoted(text);
    try {
        if (levelizer::LevelCountFromText(text) !=
            levelizer::RoundedInt16FromText(text, 1, "x") - 1)
            Fail("LevelCountFromText is not the number plus one, rounded, less one", text);
    } catch (const Error&) {
    }
    return 0;
}
