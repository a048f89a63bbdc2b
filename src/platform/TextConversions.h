#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace levelizer {

// A decimal number as it was written: kept as digits rather than a binary double, so that a
// value such as 2.5 is exactly halfway and rounds the way the text says, however many digits
// the text carries.
struct DecimalText {
    bool negative = false;
    std::string integerDigits;   // without leading zeros; empty for a zero integer part
    std::string fractionDigits;  // without trailing zeros; empty for no fraction
    bool IsZero() const { return integerDigits.empty() && fractionDigits.empty(); }
};

// Reads an optional sign ("+" or "-"), digits, and an optional "." with more digits (at least
// one digit in all), with blanks and tabs allowed around it. The separator is always ".",
// whatever the locale; no exponent, no thousands separator. Nothing else is a number.
std::optional<DecimalText> ParseDecimalText(std::string_view text);

// The words True and False in any letter case, or a number: zero is false, any other number
// true. Anything else, the empty text included, is the type-mismatch error; `what` names the
// setting in its text.
bool BooleanFromText(std::string_view text, const std::string& what = "the text");

// The number in the text plus `addend`, rounded to the nearest integer with a tie going to the
// even one. Not a number: the type-mismatch error; a result outside the 16-bit range: the
// overflow error.
int16_t RoundedInt16FromText(std::string_view text, int addend, const std::string& what);

// The text whole in single quotes, as messages name keys, columns and tables.
std::string Quoted(std::string_view text);

// The text as it may appear inside an error message: cut short when it is long, so that an
// oversized setting cannot swamp the message.
std::string QuotedForMessage(std::string_view text);

}  // namespace levelizer
