/*
 * Checks Add16, Sub16 and Mul16 on both sides of the 16-bit limits: a result that fits must not
 * throw, one outside must raise Error::kOverflow.
 */
#include "platform/Int16.h"

#include <gtest/gtest.h>

namespace levelizer {
namespace {

// The products sit right at the edge: 10922 * 3 = 32766 fits, 10923 * 3 = 32769 does not.
TEST(Int16, ResultsOutsideSixteenBitsAreTheOverflowError) {
    struct Case {
        long long a, b;
        char op;
        bool fits;
    } cases[] = {
        {32766, 1, '+', true},   {32767, 1, '+', false}, {-32768, 1, '-', false},
        {-32767, 1, '-', true},  {10922, 3, '*', true},  {10923, 3, '*', false},
        {-10923, 3, '*', false}, {0, 0, '*', true},
    };
    for (const auto& c : cases) {
        const auto a = static_cast<int16_t>(c.a), b = static_cast<int16_t>(c.b);
        // Delays the call, so that a throw happens inside the checks below.
        auto compute = [&] {
            return c.op == '+' ? Add16(a, b) : c.op == '-' ? Sub16(a, b) : Mul16(a, b);
        };
        if (c.fits) {
            EXPECT_NO_THROW(compute()) << c.a << c.op << c.b;
        } else {
            try {
                compute();
                ADD_FAILURE() << c.a << c.op << c.b << " did not overflow";
            } catch (const Error& e) {
                EXPECT_EQ(e.Number(), Error::kOverflow) << c.a << c.op << c.b;
            }
        }
    }
}

}  // namespace
}  // namespace levelizer
