// Awkward source rows through the real binary, on SQLite directly and through ODBC (the SQLite
// ODBC driver, registered in a private driver list): text of every kind reaches the output
// table unchanged and is found again as a key, and rows that the run's rules refuse end it
// with the rule's error, "FAILURE" and an empty log.

#include <optional>

#include "SqlLiteral.h"
#include "SqliteOrOdbcRun.h"

namespace levelizer::e2e {
namespace {

using Value = std::optional<std::string>;

// Whole runs with descriptions and contexts, on the parameter's road to the database.
class BadSourceData : public SqliteOrOdbcRun {
protected:
    // Src and Dst with descriptions and contexts, three levels; the key columns hold `keyType`.
    // The SQLite ODBC driver reports a VARCHAR wider than 255 as a long text of unlimited size,
    // which the run refuses for a description (overflow), so 255 serves both backends; SQLite
    // keeps longer values in such columns all the same.
    void Tables(const std::string& keyType = "VARCHAR(255)") {
        Exec("DROP TABLE IF EXISTS Src");
        Exec("DROP TABLE IF EXISTS Dst");
        Exec("CREATE TABLE Src (Code " + keyType + ", ParentCode " + keyType +
             ", Name VARCHAR(255), Ctx VARCHAR(200))");
        Exec("CREATE TABLE Dst (Code " + keyType + ", ParentCode " + keyType +
             ", Name VARCHAR(255), Ctx VARCHAR(200), Level_1 " + keyType +
             ", Desc_1 VARCHAR(255), Prefix_1 CHAR(1), Level_2 " + keyType +
             ", Desc_2 VARCHAR(255), Prefix_2 CHAR(1), Child_Prefix CHAR(1))");
    }
    void Row(const Value& code, const Value& parent, const Value& name, const Value& ctx) {
        Exec("INSERT INTO Src VALUES (" + SqlLiteral(code) + ", " + SqlLiteral(parent) + ", " +
             SqlLiteral(name) + ", " + SqlLiteral(ctx) + ")");
    }

    ProcessOutcome RunHere(Switches changes = {}) {
        changes.insert(changes.begin(), {{"/d", "Name"}, {"/t", "Ctx"}, {"/n", "True"}});
        return RunOnParamSource(changes);
    }
};

// One chain: the first key is the top, every further key the child of the one before; all
// under one context. Every row is written (parents included), with its own values unchanged,
// and with the top's key and description on level 1, found through the keys themselves.
TEST_P(BadSourceData, TextOfEveryKindRoundTripsUnchanged) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        std::vector<std::string> names;
        std::string context;
    } cases[] = {
        {"Latin, Cyrillic, CJK and emoji",
         {"Ébène", "Ключ", "子鍵", "😀🎉"},
         {"Été – naïve façade", "Привет, мир", "漢字とかなのテキスト", "👍 party 🎈"},
         "Контекст✓"},
        {"carriage returns and line feeds in keys, descriptions and the context",
         {"A\r\nB", "C\nD", "E\rF"},
         {"one\r\ntwo", "\n", "three\r"},
         "X\r\nY"},
        {"commas in single-part keys", {"A,B", "C,,D", ",E"}, {"x,y", ",", ""}, "c,t"},
        {"blanks before keys and after descriptions", {" A", "  B"}, {"a  ", " "}, " K"},
        {"very long values",
         {std::string(20000, 'k'), std::string(19999, 'k') + "j"},
         {std::string(30000, 'd'), "short"},
         std::string(200, 'c')},
        {"quotes and brackets", {"'A'", "\"B\"", "[C]]"}, {"it's", "\"q\"", "]"}, "'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tables();
        for (std::size_t i = 0; i < c.keys.size(); ++i)
            Row(c.keys[i], i == 0 ? Value() : Value(c.keys[i - 1]), c.names[i], c.context);
        ProcessOutcome outcome = RunHere();
        ExpectSuccess(outcome);
        EXPECT_EQ(outcome.err, "");

        Rows expected;
        for (std::size_t i = 0; i < c.keys.size(); ++i)
            expected.push_back({c.keys[i], i == 0 ? "(none)" : c.keys[i - 1], c.names[i], c.context,
                                c.keys[0], c.names[0]});
        EXPECT_EQ(db_.Query("SELECT Code, CASE WHEN ltrim(ParentCode, '_') = '' THEN '(none)'"
                            " ELSE ParentCode END, Name, Ctx, Level_1, Desc_1"
                            " FROM Dst ORDER BY rowid"),
                  expected);
    }
}

// Rows that the run refuses: each ends it with its rule's error before anything is written.
TEST_P(BadSourceData, RowsTheRulesRefuseEndTheRunWithTheirError) {
    struct Row4 {
        Value code, parent, name, ctx;
    };
    struct Case {
        const char* what;
        std::vector<Row4> rows;
        Switches changes;
        int error;
    } cases[] = {
        {"nulls in every column", {{"A", {}, "a", "k"}, {{}, {}, {}, {}}}, {}, 94},
        {"a null child key", {{"A", {}, "a", "k"}, {{}, "A", "b", "k"}}, {}, 94},
        {"a null description", {{"A", {}, "a", "k"}, {"B", "A", {}, "k"}}, {}, 94},
        {"a null context", {{"A", {}, "a", "k"}, {"B", "A", "b", {}}}, {}, 94},
        {"an empty key under a parent, without context",
         {{"A", {}, "a", "k"}, {"", "A", "b", "k"}},
         {{"/t", ""}},
         5},
        {"keys that differ in ASCII letter case",
         {{"abc", {}, "", "k"}, {"ABC", {}, "", "k"}},
         {},
         457},
        {"keys that differ in Latin letter case",
         {{"été", {}, "", "k"}, {"ÉTÉ", {}, "", "k"}},
         {},
         457},
        {"keys that differ in Cyrillic letter case",
         {{"ключ", {}, "", "k"}, {"КЛЮЧ", {}, "", "k"}},
         {},
         457},
        {"keys that differ only in trailing blanks",
         {{"A", {}, "", "k"}, {"A   ", {}, "", "k"}},
         {},
         457},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tables();
        for (const Row4& r : c.rows) Row(r.code, r.parent, r.name, r.ctx);
        ProcessOutcome outcome = RunHere(c.changes);
        ExpectFailure(outcome, "");
        EXPECT_TRUE(Contains(outcome.err, "Run-time error " + std::to_string(c.error) + " "))
            << outcome.err;
        EXPECT_EQ(Count(), 0);
    }
}

// What the rules let through: an empty key whose parent is empty too is no record, the same
// key under two contexts is two nodes, and a blank before a key makes another key.
TEST_P(BadSourceData, EmptyKeysAndKeysThatOnlyLookAlikeAreKeptApart) {
    Tables();
    Row("", "", "nobody", "k");
    Row("A", {}, "first", "k1");
    Row("A", {}, "second", "k2");
    Row(" A", {}, "third", "k1");
    ExpectSuccess(RunHere());
    EXPECT_EQ(db_.Query("SELECT Code, Name, Ctx FROM Dst ORDER BY rowid"),
              (Rows{{"A", "first", "k1"}, {"A", "second", "k2"}, {" A", "third", "k1"}}));
}

INSTANTIATE_TEST_SUITE_P(Backends, BadSourceData, ::testing::Values("sqlite", "odbc"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace levelizer::e2e
