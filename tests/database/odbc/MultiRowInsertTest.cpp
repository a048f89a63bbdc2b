/*
 * Checks that a single-row INSERT becomes one with several rows by repeating its group of markers,
 * and that the other statement shapes listed yield no value.
 */
#include "database/odbc/MultiRowInsert.h"

#include <gtest/gtest.h>

namespace levelizer::database {
namespace {

TEST(MultiRowInsert, RepeatsTheRowOfMarkersOfAnInsert) {
    struct Case {
        const char* statement;
        const char* threeRows;  // nullptr: no multi-row form
    } cases[] = {
        {"INSERT INTO [T] ([a],[b]) VALUES (?,?)",
         "INSERT INTO [T] ([a],[b]) VALUES (?,?),(?,?),(?,?)"},
        {"insert into t (a) values ( ? )  ", "insert into t (a) values ( ? ),( ? ),( ? )"},
        // Names that look like structure stay names.
        {"INSERT INTO [VALUES (] ([)]) VALUES (?)",
         "INSERT INTO [VALUES (] ([)]) VALUES (?),(?),(?)"},
        {"INSERT INTO t (a) VALUES (?), (?)", nullptr},
        {"INSERT INTO t (a) VALUES (?) RETURNING a", nullptr},
        {"INSERT INTO t (a) SELECT a FROM u", nullptr},
        {"UPDATE t SET a = ?", nullptr},
        {"INSERT INTO t (a) VALUES (?) -- (", "INSERT INTO t (a) VALUES (?),(?),(?)"},
        {"INSERT INTO t (a) VALUES ('?", nullptr},
    };
    for (const auto& c : cases) {
        const auto insert = MultiRowInsert::From(c.statement);
        // An empty result has no Text to ask for, so the case ends here.
        if (!c.threeRows) {
            EXPECT_FALSE(insert.has_value()) << c.statement;
            continue;
        }
        ASSERT_TRUE(insert.has_value()) << c.statement;
        // The group is repeated as written: ( ? ) keeps its inner blanks, while blanks or a
        // comment after it are dropped.
        EXPECT_EQ(insert->Text(3), c.threeRows);
    }
}

}  // namespace
}  // namespace levelizer::database
