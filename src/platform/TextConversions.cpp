#include "platform/TextConversions.h"

#include <limits>

#include "platform/AsciiCase.h"
#include "platform/Error.h"

namespace levelizer {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Where a fraction 0.ddd stands against one half: only the digits decide, so the comparison
// is exact for any length.
enum class Fraction { Zero, BelowHalf, Half, AboveHalf };

Fraction ClassifyFraction(const std::string& digits) {
    if (digits.empty()) return Fraction::Zero;
    if (digits[0] < '5') return Fraction::BelowHalf;
    if (digits[0] > '5') return Fraction::AboveHalf;
    // Trailing zeros are already gone, so any further digit lies above one half.
    return digits.size() == 1 ? Fraction::Half : Fraction::AboveHalf;
}

// The mirror image 1 - f of a fraction f that is not zero.
Fraction Complement(Fraction f) {
    switch (f) {
        case Fraction::BelowHalf:
            return Fraction::AboveHalf;
        case Fraction::AboveHalf:
            return Fraction::BelowHalf;
        default:
            return f;
    }
}

}  // namespace

std::optional<DecimalText> ParseDecimalText(std::string_view text) {
    text = TrimBlanks(text);
    DecimalText number;
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        number.negative = text[pos] == '-';
        ++pos;
    }
    std::size_t digitCount = 0;
    std::size_t start = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    std::string_view integerPart = text.substr(start, pos - start);
    digitCount += integerPart.size();
    std::string_view fractionPart;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        start = pos;
        while (pos < text.size() && IsDigit(text[pos])) ++pos;
        fractionPart = text.substr(start, pos - start);
        digitCount += fractionPart.size();
    }
    if (digitCount == 0 || pos != text.size()) return std::nullopt;

    while (!integerPart.empty() && integerPart.front() == '0') integerPart.remove_prefix(1);
    while (!fractionPart.empty() && fractionPart.back() == '0') fractionPart.remove_suffix(1);
    number.integerDigits = std::string(integerPart);
    number.fractionDigits = std::string(fractionPart);
    if (number.IsZero()) number.negative = false;  // -0 is zero
    return number;
}

bool BooleanFromText(std::string_view text, const std::string& what) {
    std::string_view word = TrimBlanks(text);
    if (EqualsIgnoringAsciiCase(word, "true")) return true;
    if (EqualsIgnoringAsciiCase(word, "false")) return false;
    if (auto number = ParseDecimalText(word)) return !number->IsZero();
    throw Error(Error::kTypeMismatch,
                what + " " + QuotedForMessage(text) + " is neither True, False nor a number");
}

int16_t RoundedInt16FromText(std::string_view text, int addend, const std::string& what) {
    auto number = ParseDecimalText(text);
    if (!number)
        throw Error(Error::kTypeMismatch, what + " " + QuotedForMessage(text) + " is not a number");

    auto overflow = [&] {
        return Error(Error::kOverflow, what + " " + QuotedForMessage(text) +
                                           " gives a number outside -32768 to 32767");
    };
    // Ten or more integer digits lie far outside the range whatever is added; this also keeps
    // the arithmetic below clear of overflow for any length of text.
    if (number->integerDigits.size() > 9) throw overflow();
    long long whole = number->integerDigits.empty() ? 0 : std::stoll(number->integerDigits);
    Fraction fraction = ClassifyFraction(number->fractionDigits);

    // Split the sum into an integer floor and a fraction above it, exactly.
    long long floor;
    if (!number->negative) {
        floor = whole + addend;
    } else if (fraction == Fraction::Zero) {
        floor = -whole + addend;
    } else {
        floor = -whole - 1 + addend;
        fraction = Complement(fraction);
    }

    long long rounded = floor;
    if (fraction == Fraction::AboveHalf || (fraction == Fraction::Half && floor % 2 != 0))
        ++rounded;

    if (rounded < std::numeric_limits<int16_t>::min() ||
        rounded > std::numeric_limits<int16_t>::max())
        throw overflow();
    return static_cast<int16_t>(rounded);
}

std::string Quoted(std::string_view text) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) of "'" + std::string(...).
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    quoted += text;
    quoted += '\'';
    return quoted;
}

std::string QuotedForMessage(std::string_view text) {
    constexpr std::size_t kMaxShown = 60;
    if (text.size() <= kMaxShown) return Quoted(text);
    std::size_t cut = kMaxShown;
    // Do not split a multi-byte character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return Quoted(std::string(text.substr(0, cut)) + "...");
}

}  // namespace levelizer
