#include "database/sqlite/TypedValue.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>

#include "database/DataType.h"

namespace levelizer::database::sqlite {

namespace {

bool IsIntegerType(int type) {
    return type == adTinyInt || type == adUnsignedTinyInt || type == adSmallInt ||
           type == adInteger || type == adBigInt;
}

// The whole number that `text` is SQLite's own writing of: digits without a sign of plus,
// without leading zeros or blanks, within 64 bits.
bool ExactInteger(std::string_view text, std::int64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
    char written[24];
    const auto printed = std::to_chars(std::begin(written), std::end(written), value);
    return std::string_view(written, static_cast<std::size_t>(printed.ptr - written)) == text;
}

// The same for a floating number, which SQLite writes with 15 significant digits and a
// fraction always shown ("2.5", "100.0", "1.0e+20").
bool ExactFloating(std::string_view text, double& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return false;
    char written[48];
    sqlite3_snprintf(sizeof written, written, "%!.15g", value);
    return std::string_view(written) == text;
}

}  // namespace

TypedValue ValueForType(int type, std::string_view text) {
    if (IsIntegerType(type)) {
        std::int64_t value = 0;
        if (ExactInteger(text, value)) return value;
    } else if (type == adSingle || type == adDouble) {
        double value = 0;
        if (ExactFloating(text, value)) return value;
    }
    return text;
}

}  // namespace levelizer::database::sqlite
