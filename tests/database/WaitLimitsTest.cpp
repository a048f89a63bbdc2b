// The limits a run waits for the database: their defaults, and what the variables may set.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "database/StatementTable.h"
#include "database/WaitLimits.h"
#include "platform/ExpectError.h"

namespace levelizer::database {
namespace {

using namespace std::chrono_literals;
using levelizer::testing::ExpectError;
using ::testing::HasSubstr;

// Answers lookups from the map, so no test depends on the process environment. An absent name
// gives nullopt, while one mapped to "" gives an empty string, which keeps unset and empty apart.
WaitLimits From(const std::map<std::string, std::string>& variables) {
    return WaitLimitsFrom([&](const char* name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
    });
}

TEST(WaitLimits, DefaultsAndWhatTheVariablesSet) {
    const WaitLimits defaults = From({});
    EXPECT_EQ(defaults.lock, 20s);
    EXPECT_EQ(defaults.read, 600s);
    EXPECT_EQ(defaults.write, 120s);

    // 86400 seconds, one day, is the largest value taken; the next test has 86401 refused.
    const WaitLimits set = From({{"LEVELIZER_LOCK_TIMEOUT", "2"},
                                 {"LEVELIZER_READ_TIMEOUT", "86400"},
                                 {"LEVELIZER_WRITE_TIMEOUT", ""}});
    EXPECT_EQ(set.lock, 2s);
    EXPECT_EQ(set.read, 86400s);
    EXPECT_EQ(set.write, 120s) << "an empty value counts as not set";
}

TEST(WaitLimits, AnythingButAWholeNumberOfSecondsIsRefusedByName) {
    // Zero, a sign, a fraction, a unit, a leading blank, one past the upper limit, and a number
    // too large for 64 bits, which must be refused rather than wrap into range.
    for (const char* value : {"0", "-5", "1.5", "20s", " 20", "86401", "99999999999999999999"}) {
        SCOPED_TRACE(value);
        const std::string text = ExpectError(Error::kInvalidArgument, [&] {
            From({{"LEVELIZER_WRITE_TIMEOUT", value}});
        });
        EXPECT_THAT(text, HasSubstr("LEVELIZER_WRITE_TIMEOUT is '"));
        EXPECT_THAT(text, HasSubstr("whole number of seconds"));
    }
}

// Messages name the table a statement uses, as the callers' statements name it.
TEST(StatementTable, IsTheNameAfterTheFirstFromOrInto) {
    struct Case {
        const char* statement;
        const char* written;
        const char* plain;
    } cases[] = {
        {"SELECT RTRIM([Code]) AS Child1 , [From] FROM [Src]", "[Src]", "Src"},
        {"INSERT INTO [dbo].[Units] ([Code]) VALUES (?)", "[dbo].[Units]", "dbo.Units"},
        {"insert into \"Big Levels\" (a) values (?)", "\"Big Levels\"", "Big Levels"},
        {"SELECT 1 FROM [a]]b] WHERE 'FROM x'", "[a]]b]", "a]b"},
        {"PRAGMA schema_version", "", ""},
    };
    // In the first case the bracketed [From] is a column, so the search goes on to the real FROM.
    // In [a]]b] the doubled bracket stands for one, giving a]b, and the FROM inside the later
    // string does not count. With neither keyword both names are empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        const StatementTableName table = StatementTable(c.statement);
        EXPECT_EQ(table.written, c.written);
        EXPECT_EQ(table.plain, c.plain);
    }
}

}  // namespace
}  // namespace levelizer::database
