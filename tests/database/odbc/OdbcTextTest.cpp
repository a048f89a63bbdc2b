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

// A value goes to a driver as the bytes of its UTF-16 units, or as UTF-8 that stands for those
// same units, and comes back from either form unchanged.
TEST(OdbcText, ValuesGoToTheDriverInEitherFormAlike) {
    struct Case {
        std::string given;
        std::string utf8;  // what the driver gets as UTF-8
        std::u16string utf16;
    } cases[] = {
        {"", "", u""},
        {"Code_1", "Code_1", u"Code_1"},
        {"Ebenen\u00E4", "Ebenen\u00E4", u"Ebenen\u00E4"},
        {"\U0001D11E", "\U0001D11E", u"\U0001D11E"},
        // A surrogate pair that came as two three-byte forms is one character to the driver.
        {"a\xED\xA0\xB4\xED\xB4\x9E", "a\U0001D11E", u"a\U0001D11E"},
        {"\xED\xA0\x80", "\xED\xA0\x80", std::u16string(1, char16_t(0xD800))},
    };
    std::u16string scratch;
    for (const auto& c : cases) {
        std::string utf8 = "kept";
        EXPECT_EQ(AppendForDriver(c.given, TextForm::kUtf8, utf8, scratch), kValidUtf8);
        EXPECT_EQ(utf8, "kept" + c.utf8) << c.given;
        std::string wide = "kept";
        EXPECT_EQ(AppendForDriver(c.given, TextForm::kUtf16, wide, scratch), kValidUtf8);
        const std::string units(reinterpret_cast<const char*>(c.utf16.data()),
                                c.utf16.size() * sizeof(char16_t));
        EXPECT_EQ(wide, "kept" + units) << c.given;

        std::string back = "kept";
        AppendFromDriver(c.utf8, TextForm::kUtf8, back, scratch);
        EXPECT_EQ(back, "kept" + c.utf8);
        back = "kept";
        AppendFromDriver(units, TextForm::kUtf16, back, scratch);
        EXPECT_EQ(back, "kept" + Utf16ToUtf8(c.utf16));
    }
    for (const TextForm form : {TextForm::kUtf8, TextForm::kUtf16}) {
        std::string bytes;
        EXPECT_EQ(AppendForDriver("ab\xFF", form, bytes, scratch), 2u);
    }
}

}  // namespace
}  // namespace levelizer::database
