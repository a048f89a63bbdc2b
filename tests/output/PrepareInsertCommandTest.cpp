/*
 * Prepares insert commands against temporary SQLite databases and checks the statement, the
 * parameters and the way failures come back. Each test changes a few fields of InsertSettings,
 * which builds the layout, and Prepare or PrepareWithPlan turns that layout into a command on the
 * open connection. Because the database prepares the statement too, the table must exist with the
 * columns the layout names, or no command results. A recording user interface stands by during
 * preparation to show that nothing is displayed. The final test needs no database, since the
 * layout itself raises the error.
 */
#include "output/PrepareInsertCommand.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/DataType.h"
#include "database/TempSqliteDb.h"
#include "output/OutputTestSupport.h"
#include "platform/Error.h"
#include "platform/ExpectError.h"
#include "platform/RecordingUserInterface.h"

namespace levelizer {
namespace {

using testing::CreateTable;
using testing::ExpectError;
using ::testing::HasSubstr;
using testing::InsertSettings;
using testing::ParameterNames;
using testing::Prepare;
using testing::TempSqliteDb;

// Builds the statement independently of the code under test: names Code and ParentCode with table
// [Dst] give INSERT INTO [Dst] ([Code],[ParentCode]) VALUES (?,?). The table is inserted as given,
// so the caller passes it already quoted. A closing bracket inside a name is not doubled here, so
// tests with such names spell out their statement instead.
std::string ExpectedStatement(const std::string& table, const std::vector<std::string>& names) {
    std::string columns;
    std::string markers;
    for (const auto& name : names) {
        if (!columns.empty()) {
            columns += ',';
            markers += ',';
        }
        columns += "[" + name + "]";
        markers += '?';
    }
    return "INSERT INTO " + table + " (" + columns + ") VALUES (" + markers + ")";
}

// Each layout is prepared against a table that has exactly the expected columns, so the
// database confirms the statement as well.
TEST(PrepareInsertCommand, ColumnListForEveryKeyModeAndFlag) {
    // The settings keep their default of three levels, and the level groups stop one short of
    // that, at Level_2. The order of the names matters, as it is compared with the order of the
    // parameters.
    struct Case {
        bool twoPart, description, context;
        std::vector<std::string> columns;
    } cases[] = {
        {false,
         false,
         false,
         {"Code", "ParentCode", "Level_1", "Prefix_1", "Level_2", "Prefix_2", "Child_Prefix"}},
        {false,
         false,
         true,
         {"Code", "ParentCode", "Ctx", "Level_1", "Prefix_1", "Level_2", "Prefix_2",
          "Child_Prefix"}},
        {false,
         true,
         false,
         {"Code", "ParentCode", "Name", "Level_1", "Desc_1", "Prefix_1", "Level_2", "Desc_2",
          "Prefix_2", "Child_Prefix"}},
        {false,
         true,
         true,
         {"Code", "ParentCode", "Name", "Ctx", "Level_1", "Desc_1", "Prefix_1", "Level_2", "Desc_2",
          "Prefix_2", "Child_Prefix"}},
        {true,
         false,
         false,
         {"Co", "Sub", "PCo", "PSub", "Level_1ColOne", "Level_1ColTwo", "Prefix_1", "Level_2ColOne",
          "Level_2ColTwo", "Prefix_2", "Child_Prefix"}},
        {true,
         false,
         true,
         {"Co", "Sub", "PCo", "PSub", "Ctx", "Level_1ColOne", "Level_1ColTwo", "Prefix_1",
          "Level_2ColOne", "Level_2ColTwo", "Prefix_2", "Child_Prefix"}},
        {true,
         true,
         false,
         {"Co", "Sub", "PCo", "PSub", "Name", "Level_1ColOne", "Level_1ColTwo", "Desc_1",
          "Prefix_1", "Level_2ColOne", "Level_2ColTwo", "Desc_2", "Prefix_2", "Child_Prefix"}},
        {true,
         true,
         true,
         {"Co", "Sub", "PCo", "PSub", "Name", "Ctx", "Level_1ColOne", "Level_1ColTwo", "Desc_1",
          "Prefix_1", "Level_2ColOne", "Level_2ColTwo", "Desc_2", "Prefix_2", "Child_Prefix"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "two-part " << c.twoPart << ", description "
                                          << c.description << ", context " << c.context);
        TempSqliteDb db({CreateTable("Dst", c.columns)});
        auto cn = db.Connect();
        // Must exist before the command is prepared, so that a message shown meanwhile is
        // recorded. A fresh one for each case keeps messages of one layout out of the next.
        ScopedRecordingUserInterface ui;
        InsertSettings s;
        s.description = c.description;
        s.context = c.context;
        if (c.twoPart) {
            // A third name is ignored.
            s.childColumn = "Co,Sub,Extra";
            s.parentColumn = "PCo,PSub";
        }
        auto cmd = Prepare(*cn, s);
        ASSERT_NE(cmd, nullptr) << (ui->messages.empty() ? "" : ui->messages[0].text);
        EXPECT_TRUE(ui->messages.empty());

        EXPECT_EQ(ParameterNames(*cmd), c.columns);
        EXPECT_EQ(cmd->CommandText, ExpectedStatement("[Dst]", c.columns));
        // Counts the columns by formula, as a check on the lists typed above: k key columns, g key
        // columns in each level group, d and x for the optional description and context. Two-part
        // keys with both flags give 4 + 1 + 1 + 2 * (2 + 1 + 1) + 1 = 15; the plainest layout
        // gives 2 + 2 * (1 + 1) + 1 = 7.
        const int k = c.twoPart ? 4 : 2, g = c.twoPart ? 2 : 1, d = c.description, x = c.context;
        EXPECT_EQ(cmd->Parameters().Count(),
                  static_cast<std::size_t>(k + d + x + (s.levels - 1) * (g + d + 1) + 1));
        EXPECT_EQ(cmd->ActiveConnection(), cn.get());
    }
}

// Fewer levels than one have no LevelCells at all (LevelCellsTest).
TEST(PrepareInsertCommand, OneLevelHasNoLevelGroups) {
    const std::vector<std::string> columns = {"Code", "ParentCode", "Child_Prefix"};
    TempSqliteDb db({CreateTable("Dst", columns)});
    auto cn = db.Connect();
    ScopedRecordingUserInterface ui;
    InsertSettings s;
    // One level leaves 1 - 1 = 0 groups, so only the keys and the closing Child_Prefix remain.
    s.levels = 1;
    auto cmd = Prepare(*cn, s);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(ParameterNames(*cmd), columns);
}

// What a parameter is compared by; a size of 0 stands for a type that carries none. The comparison
// and the stream operator let EXPECT_EQ compare two of these and print both readably when they
// differ.
struct TypeAndSize {
    int type;
    long size;
    bool operator==(const TypeAndSize&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TypeAndSize& t) {
    return out << "type " << t.type << " size " << t.size;
}

TypeAndSize Of(database::Command& cmd, const std::string& name) {
    const auto& p = cmd.Parameters().Item(name);
    return {p.Type, p.Size};
}

// Key, level-key and context columns follow their source field; only the character types carry
// a size. Descriptions are always variable-length text of the description's size, markers one
// fixed character.
TEST(PrepareInsertCommand, ParameterTypesFollowTheSourceFields) {
    // The expected types are written as plain numbers, so a changed value of a database constant
    // fails here as well. Only adVarChar and adChar expect a size; adVarWChar expects 0 although
    // its source field has size 30.
    struct Case {
        database::DataType type;
        std::int16_t size;
        TypeAndSize expected;
    } cases[] = {
        {database::adVarChar, 30, {200, 30}},   {database::adChar, 10, {129, 10}},
        {database::adInteger, 4, {3, 0}},       {database::adVarWChar, 30, {202, 0}},
        {database::adLongVarChar, 9, {201, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TempSqliteDb db(
            {CreateTable("Dst", {"Co", "Sub", "PCo", "PSub", "Name", "Ctx", "Level_1ColOne",
                                 "Level_1ColTwo", "Desc_1", "Prefix_1", "Child_Prefix"})});
        auto cn = db.Connect();
        ScopedRecordingUserInterface ui;
        InsertSettings s;
        s.description = s.context = true;
        s.childColumn = "Co,Sub";
        s.parentColumn = "PCo,PSub";
        s.levels = 2;
        // Every source field gets the case's type; each its own size, so that a mixed-up
        // argument shows.
        auto typed = [&](int extra) {
            // Adding an int to a 16-bit size gives an int, hence the cast back.
            return FieldType{c.type, static_cast<std::int16_t>(c.size + extra)};
        };
        // The order is that of SourceFields: both child parts, both parent parts, context, then
        // the description size. With a base size of 30 the fields get 30 to 34, and 77 matches
        // none of them.
        s.fields = {typed(0), typed(1), typed(2), typed(3), typed(4), 77};
        auto cmd = Prepare(*cn, s);
        ASSERT_NE(cmd, nullptr);
        auto sized = [&](int extra) {
            // An expected size of 0 stays 0 whatever is added, because the type carries no size;
            // otherwise PSub, for example, expects 30 + 3 = 33.
            return TypeAndSize{c.expected.type, c.expected.size ? c.expected.size + extra : 0};
        };
        EXPECT_EQ(Of(*cmd, "Co"), sized(0));
        EXPECT_EQ(Of(*cmd, "Sub"), sized(1));
        EXPECT_EQ(Of(*cmd, "PCo"), sized(2));
        EXPECT_EQ(Of(*cmd, "PSub"), sized(3));
        EXPECT_EQ(Of(*cmd, "Ctx"), sized(4));
        // Level keys hold child keys, so they take the two child fields' sizes and not the
        // parents'.
        EXPECT_EQ(Of(*cmd, "Level_1ColOne"), sized(0));
        EXPECT_EQ(Of(*cmd, "Level_1ColTwo"), sized(1));
        // The description type is fixed, so it stays adVarChar even in the case where every source
        // field is an integer.
        EXPECT_EQ(Of(*cmd, "Name"), (TypeAndSize{database::adVarChar, 77}));
        EXPECT_EQ(Of(*cmd, "Desc_1"), (TypeAndSize{database::adVarChar, 77}));
        EXPECT_EQ(Of(*cmd, "Prefix_1"), (TypeAndSize{database::adChar, 1}));
        EXPECT_EQ(Of(*cmd, "Child_Prefix"), (TypeAndSize{database::adChar, 1}));
    }
}

// Names are quoted in the statement only: the parameters keep them exactly as the settings
// give them, which is how the row insertion finds them again.
TEST(PrepareInsertCommand, QuotesNamesInTheStatementOnly) {
    TempSqliteDb db({"CREATE TABLE Dst (\"Co]de\" TEXT, ParentCode TEXT, Child_Prefix TEXT)"});
    auto cn = db.Connect();
    ScopedRecordingUserInterface ui;
    InsertSettings s;
    // Each part of a dotted table name is quoted by itself, giving [main].[Dst]; main is SQLite's
    // name for the primary database. The closing bracket in the child name is doubled, and the
    // blanks around the parent name are dropped, in the statement alone.
    s.table = "main.Dst";
    s.childColumn = "Co]de";
    s.parentColumn = " ParentCode ";
    s.levels = 1;
    auto cmd = Prepare(*cn, s);
    ASSERT_NE(cmd, nullptr) << (ui->messages.empty() ? "" : ui->messages[0].text);
    EXPECT_EQ(cmd->CommandText,
              "INSERT INTO [main].[Dst] ([Co]]de],[ParentCode],[Child_Prefix]) VALUES (?,?,?)");
    EXPECT_EQ(ParameterNames(*cmd),
              (std::vector<std::string>{"Co]de", " ParentCode ", "Child_Prefix"}));
}

// The setting is split at the comma without trimming, so the second parameter is named " Sub" with
// its blank. The statement trims it to [Sub], which is why the table's column is still found.
TEST(PrepareInsertCommand, TwoPartSettingWithABlankAfterTheCommaNamesTheSameColumn) {
    TempSqliteDb db({CreateTable("Dst", {"Co", "Sub", "PCo", "PSub", "Child_Prefix"})});
    auto cn = db.Connect();
    ScopedRecordingUserInterface ui;
    InsertSettings s;
    s.childColumn = "Co, Sub";
    s.parentColumn = "PCo,PSub";
    s.levels = 1;
    auto cmd = Prepare(*cn, s);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->CommandText,
              "INSERT INTO [Dst] ([Co],[Sub],[PCo],[PSub],[Child_Prefix]) VALUES (?,?,?,?,?)");
    EXPECT_EQ(cmd->Parameters().Item(1).Name, " Sub");
}

// Every failure gives no command and the error's text, and shows nothing.
TEST(PrepareInsertCommand, FailureGivesItsTextAndNoCommand) {
    struct Case {
        const char* what;
        // A function without captures, applied to fresh settings, so that no change carries over
        // into the next case.
        void (*change)(InsertSettings&);
        const char* inMessage;
    } cases[] = {
        {"a size that cannot size a parameter",
         [](InsertSettings& s) { s.fields.child1.size = -1; },
         "the size -1 of the field Child1 cannot size a parameter"},
        {"an output table that does not exist", [](InsertSettings& s) { s.table = "Nowhere"; },
         "Nowhere"},
        {"an output table without a column of the layout", [](InsertSettings& s) { s.levels = 4; },
         "Level_3"},
        {"a parent column the output table lacks",
         [](InsertSettings& s) { s.parentColumn = "Other"; }, "Other"},
        {"descriptions the output table has no column for",
         [](InsertSettings& s) { s.description = true; }, "Name"},
        {"more columns than a 16-bit count holds",
         [](InsertSettings& s) {
             // Both settings are needed to pass the limit: 4 keys, 1 description, 9999 groups of 4
             // and the last marker make 40002 columns, above 32767. With either one alone the
             // total stays near 30000 and fits. The level count itself is accepted, since 3 *
             // 10001 = 30003 also fits.
             s.description = true;
             s.childColumn = "Co,Sub";
             s.parentColumn = "PCo,PSub";
             s.levels = 10000;
         },
         "does not fit in a 16-bit integer"},
    };
    // Matches the default settings exactly, so each case fails through its own change alone. With
    // four levels, for example, the first missing column is Level_3.
    TempSqliteDb db({CreateTable("Dst", {"Code", "ParentCode", "Level_1", "Prefix_1", "Level_2",
                                         "Prefix_2", "Child_Prefix"})});
    auto cn = db.Connect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedRecordingUserInterface ui;
        InsertSettings s;
        c.change(s);
        // Prepare would keep only the command and drop the failure text, so the whole result is
        // taken here.
        const InsertCommand prepared = PrepareWithPlan(*cn, s);
        EXPECT_EQ(prepared.command, nullptr);
        EXPECT_THAT(prepared.failure, HasSubstr(c.inMessage));
        // The run shows the failure; the output only hands it back.
        EXPECT_TRUE(ui->messages.empty());
    }
}

// The layout splits two-part settings once, when it is made.
TEST(OutputLayout, TwoPartChildSettingNeedsATwoPartParentSetting) {
    // The parent setting keeps its default, ParentCode, which has no comma. Making the layout
    // raises the error directly, unlike the failures above, which come back as text in the result.
    InsertSettings s;
    s.childColumn = "Code,Sub";
    EXPECT_THAT(ExpectError(Error::kOutOfRange, [&] { s.Layout(); }),
                HasSubstr("the parent column setting 'ParentCode' has no second part"));
}

}  // namespace
}  // namespace levelizer
