/*
 * Checks that masking replaces the given secret wherever it stands in a text, and the value of a
 * PWD keyword even when the secret is empty.
 */
#include "database/odbc/OdbcDiagnostics.h"

#include <gtest/gtest.h>

namespace levelizer::database {
namespace {

TEST(SecretMask, HidesThePasswordAndEveryPwdValue) {
    struct Case {
        const char* secret;
        const char* text;
        const char* masked;
    } cases[] = {
        {"s3cr}t", "Login failed for 's3cr}t'", "Login failed for '********'"},
        {"s3cr}t", "echo: UID={u};PWD={s3cr}}t};Server={x}",
         "echo: UID={u};PWD=********;Server={x}"},
        {"", "Driver={D};pwd=other;UID=u", "Driver={D};pwd=********;UID=u"},
        {"", "PWD={a}}b;c};DSN=x", "PWD=********;DSN=x"},
        {"", "NOPWD=visible", "NOPWD=visible"},
        {"pw", "pw pw", "******** ********"},
    };
    // In PWD={a}}b;c} the doubled brace and the semicolon belong to the value, so masking runs to
    // the last brace.
    for (const auto& c : cases) EXPECT_EQ(SecretMask(c.secret).Apply(c.text), c.masked) << c.text;
}

}  // namespace
}  // namespace levelizer::database
