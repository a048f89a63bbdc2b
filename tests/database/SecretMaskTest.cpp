#include "database/SecretMask.h"

#include <gtest/gtest.h>

namespace levelizer::database {
namespace {

constexpr const char* kWithheld = SecretMask::kWithheld;

TEST(SecretMask, MasksEveryPwdValueAndWithholdsATextThatStillHoldsThePassword) {
    struct Case {
        const char* secret;
        const char* text;
        const char* shown;
    } cases[] = {
        // An echoed connection string loses its PWD value, whatever it is, and nothing else.
        {"s3cr}t", "echo: UID={u};PWD={s3cr}}t};Server={x}",
         "echo: UID={u};PWD=********;Server={x}"},
        {"", "Driver={D};pwd=other;UID=u", "Driver={D};pwd=********;UID=u"},
        {"", "PWD={a}}b;c};DSN=x", "PWD=********;DSN=x"},
        {"", "NOPWD=visible", "NOPWD=visible"},
        // The password elsewhere: the whole text goes, so no part of it points at the password.
        {"s3cr}t", "Login failed for 's3cr}t'", kWithheld},
        {"able", "[FreeTDS][SQL Server]Unable to connect to data source", kWithheld},
        {"x", "database does not exist", kWithheld},
        {"connect", "Unable to connect", kWithheld},
        {"a}b", "value a}}b", kWithheld},
        // A password that the text does not hold leaves it as it is.
        {"Zq7#Secret", "Unable to connect to data source", "Unable to connect to data source"},
        {"", "nothing here", "nothing here"},
    };
    for (const auto& c : cases) EXPECT_EQ(SecretMask(c.secret).Apply(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace levelizer::database
