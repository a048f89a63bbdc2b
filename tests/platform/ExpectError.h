#pragma once

// The one way the tests expect an error: run a call, and fail the test unless it raises the
// program's Error with the number given.
//
//   const std::string text = ExpectError(Error::kDuplicateKey, [&] { records.Add(...); });
//   EXPECT_THAT(text, HasSubstr("'A'"));

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/Error.h"
#include "platform/InternalFault.h"

namespace levelizer::testing {

// The error's text, or "" when no Error came (the failure is recorded then).
template <typename Call>
std::string ExpectError(ErrorNumber number, Call&& call) {
    try {
        call();
    } catch (const Error& error) {
        EXPECT_EQ(error.Number(), number) << error.what();
        return error.Text();
    }
    ADD_FAILURE() << "no error " << number;
    return {};
}

// The same for a fault of the program itself, which carries no number.
template <typename Call>
std::string ExpectInternalFault(Call&& call) {
    try {
        call();
    } catch (const InternalFault& fault) {
        return fault.what();
    }
    ADD_FAILURE() << "no internal fault";
    return {};
}

// The number of the program's Error that a call raises, or none when it raises none: for
// tables of cases in which some succeed.
template <typename Call>
std::optional<ErrorNumber> ErrorNumberOf(Call&& call) {
    try {
        call();
    } catch (const Error& error) {
        return error.Number();
    }
    return std::nullopt;
}

}  // namespace levelizer::testing
