#include "database/sqlite/TypedValue.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "database/DataType.h"
#include "platform/Error.h"

namespace levelizer::database::sqlite {

namespace {

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

struct Range {
    std::int64_t lowest;
    std::int64_t highest;
};

// The range of an integer type, or nothing for a type that is no integer type.
bool IntegerRange(int type, Range& range) {
    switch (type) {
        case adTinyInt:
            range = {-128, 127};
            return true;
        case adUnsignedTinyInt:
            range = {0, 255};
            return true;
        case adSmallInt:
            range = {-32768, 32767};
            return true;
        case adInteger:
            range = {-2147483648LL, 2147483647LL};
            return true;
        case adBigInt:
            range = {std::numeric_limits<std::int64_t>::min(),
                     std::numeric_limits<std::int64_t>::max()};
            return true;
        default:
            return false;
    }
}

[[noreturn]] void Refuse(std::string_view text, const std::string& name, const char* what) {
    throw Error(Error::kTypeMismatch, "the value '" + std::string(text) + "' of the parameter " +
                                          name + " is not " + what);
}

}  // namespace

TypedValue ValueForType(int type, std::string_view text, const std::string& parameterName) {
    Range range{};
    if (IntegerRange(type, range)) {
        std::string_view digits = TrimBlanks(text);
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        std::int64_t value = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
            Refuse(text, parameterName, "a whole number");
        if (value < range.lowest || value > range.highest)
            Refuse(text, parameterName, "within the range of the parameter's type");
        return value;
    }
    if (type == adSingle || type == adDouble) {
        std::string_view number = TrimBlanks(text);
        if (!number.empty() && number.front() == '+') number.remove_prefix(1);
        double value = 0;
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), value);
        if (number.empty() || error != std::errc() || end != number.data() + number.size() ||
            !std::isfinite(value))
            Refuse(text, parameterName, "a number");
        return value;
    }
    return text;
}

}  // namespace levelizer::database::sqlite
