#include "database/odbc/OdbcText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Error.h"

namespace levelizer::database {
namespace {

TEST(OdbcText, ConvertsBetweenUtf8AndUtf16BothWays) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"Code_1", u"Code_1"},
        {"Zürich", u"Z\u00FCrich"},
        {"東京", u"\u6771\u4EAC"},
        {"🌲", u"\U0001F332"},                                   // a surrogate pair
        {"\xED\xA0\x80", std::u16string(1, char16_t(0xD800))},  // a lone surrogate, as UCS-2 holds
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8, "value"), c.utf16) << c.utf8;
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(OdbcText, RefusesBytesThatAreNotUtf8WithoutShowingThem) {
    for (const char* bad : {"\xFF", "ab\xC3", "\xC3(", "\xC0\xAF", "\xF4\x90\x80\x80"}) {
        try {
            Utf8ToUtf16(std::string("secret") + bad, "password");
            ADD_FAILURE() << "accepted";
        } catch (const Error& error) {
            EXPECT_EQ(error.Number(), Error::kInvalidArgument);
            EXPECT_THAT(error.Text(), ::testing::HasSubstr("the password is not valid UTF-8"));
            EXPECT_THAT(error.Text(), ::testing::Not(::testing::HasSubstr("secret")));
        }
    }
}

}  // namespace
}  // namespace levelizer::database
