#include "database/QuoteName.h"

#include <gtest/gtest.h>

#include <string>

namespace levelizer::database {
namespace {

TEST(QuoteName, QuotesEachPartOfAName) {
    struct Case {
        const char* name;
        const char* quoted;
    } cases[] = {
        {"Code", "[Code]"},
        {"  Code  ", "[Code]"},
        {"Parent Code", "[Parent Code]"},
        {"a]b", "[a]]b]"},
        {"a[b", "[a[b]"},
        {"a\"b", "[a\"b]"},
        {"dbo.Src", "[dbo].[Src]"},
        {" dbo . Src ", "[dbo].[Src]"},
        {"srv.db.dbo.Src", "[srv].[db].[dbo].[Src]"},
        // Parts already in brackets are taken as quoted; a dot inside them does not split.
        {"[Code]", "[Code]"},
        {"[dbo].[My.Table]", "[dbo].[My.Table]"},
        {"x.[y.z]", "[x].[y.z]"},
        {"[a] . b", "[a].[b]"},
        {"[a]]b]", "[a]]b]"},
        {"[ padded ]", "[ padded ]"},
        // Not well-formed brackets are part of the name.
        {"[a]b", "[[a]]b]"},
        {"[abc", "[[abc]"},
        {"]", "[]]]"},
        // Empty names and parts stay empty identifiers, for the database to refuse.
        {"", "[]"},
        {"   ", "[]"},
        {"[]", "[]"},
        {"a.", "[a].[]"},
        {".", "[].[]"},
        // No setting can close the name and add statement text of its own.
        {"a]; DROP TABLE x; --", "[a]]; DROP TABLE x; --]"},
        {"[x]];--]", "[x]];--]"},
    };
    for (const auto& c : cases) EXPECT_EQ(QuoteName(c.name), c.quoted) << c.name;
}

// Well-formed: [ ... ] with only "]]" inside, parts joined by single dots, nothing else.
bool WellFormed(const std::string& text) {
    std::size_t i = 0;
    for (;;) {
        if (i >= text.size() || text[i] != '[') return false;
        for (++i;; ++i) {
            if (i >= text.size()) return false;
            if (text[i] == ']') {
                if (i + 1 < text.size() && text[i + 1] == ']') {
                    ++i;
                    continue;
                }
                break;
            }
        }
        ++i;
        if (i == text.size()) return true;
        if (text[i] != '.') return false;
        ++i;
    }
}

// Every name of up to five characters from an alphabet of the troublesome characters.
TEST(QuoteName, AnyInputGivesWellFormedIdentifiersAndIsStable) {
    const std::string alphabet = "[]. a\";";
    std::string name;
    auto visit = [&](auto&& self, int length) -> void {
        const std::string quoted = QuoteName(name);
        ASSERT_TRUE(WellFormed(quoted)) << "'" << name << "' gave " << quoted;
        ASSERT_EQ(QuoteName(quoted), quoted) << "'" << name << "' is not stable";
        if (length == 5) return;
        for (char c : alphabet) {
            name.push_back(c);
            self(self, length + 1);
            name.pop_back();
        }
    };
    visit(visit, 0);
}

}  // namespace
}  // namespace levelizer::database
