#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "platform/Error.h"

namespace levelizer {

// Counters, level numbers, cell indexes and field sizes are 16-bit signed integers; a result
// outside their range is the overflow error, never a silent wrap.
inline int16_t ToInt16(long long value, const std::string& what = "the value") {
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        throw Error(Error::kOverflow,
                    what + " " + std::to_string(value) + " does not fit in a 16-bit integer");
    return static_cast<int16_t>(value);
}

inline int16_t Add16(int16_t a, int16_t b, const std::string& what = "the sum") {
    return ToInt16(static_cast<long long>(a) + b, what);
}

inline int16_t Sub16(int16_t a, int16_t b, const std::string& what = "the difference") {
    return ToInt16(static_cast<long long>(a) - b, what);
}

inline int16_t Mul16(int16_t a, int16_t b, const std::string& what = "the product") {
    return ToInt16(static_cast<long long>(a) * b, what);
}

}  // namespace levelizer
