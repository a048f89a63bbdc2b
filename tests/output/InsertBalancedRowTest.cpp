#include "output/InsertBalancedRow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "database/NullValue.h"
#include "database/TempSqliteDb.h"
#include "output/BalancedRowWriter.h"
#include "output/OutputTestSupport.h"
#include "platform/InternalFault.h"
#include "platform/RecordingUserInterface.h"

namespace levelizer {
namespace {

using testing::BalancedRowWriter;
using testing::CreateTable;
using ::testing::HasSubstr;
using testing::InsertSettings;
using testing::ParameterNames;
using testing::Prepare;
using testing::TempSqliteDb;

// One row's texts in the order in which Insert passes them on. Two-part keys are still joined by a
// comma here.
struct Row {
    std::string child, parent, description, context;
};

// An output table for the settings, the run's command on it, and a way to write one row the
// way the run driver does.
class OutputTable {
public:
    OutputTable(const InsertSettings& settings, const std::vector<std::string>& columns,
                const std::string& constraints = "")
        : s_(settings),
          layout_(settings.Layout()),
          db_({CreateTable("Dst", columns, constraints)}),
          cn_(db_.Connect()) {
        InsertCommand prepared = PrepareWithPlan(*cn_, s_);
        cmd_ = std::move(prepared.command);
        plan_ = std::move(prepared.plan);
        if (!cmd_) throw std::runtime_error("the command was not prepared: " + prepared.failure);
        writer_.emplace(*cmd_, plan_, layout_);
        levelCells_.assign(3 * static_cast<std::size_t>(std::max<int>(s_.levels, 0)) + 1, "");
    }

    // The level cells 1.. in order (cell 0 stays empty).
    void SetLevels(const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) levelCells_.at(i + 1) = cells[i];
    }
    std::vector<std::string>& LevelCells() { return levelCells_; }

    // Writes the row with the level cells as they are now, and sends it: true when it went in,
    // else Refusal() says why. Rows are tagged 1, 2, ... in the order written. The filler is as
    // long as the parent column is wide: `fillLength` stands for that width, and `parentType`
    // for the parent field's type.
    bool Insert(const Row& row, std::int16_t fillLength,
                database::DataType parentType = database::adVarChar) {
        layout_.fields.parent1 = {parentType, fillLength};
        // The texts stay with the table until the rows have been sent.
        const Row& kept = rows_.emplace_back(row);
        const std::vector<std::string>& levels = levelRows_.emplace_back(levelCells_);
        const std::vector<std::string_view> cells(levels.begin(), levels.end());
        ++tag_;
        refusal_ =
            writer_->Write({kept.child, kept.parent, kept.description, kept.context}, cells, tag_);
        if (!refusal_) refusal_ = FlushBalancedRows(*cmd_);
        return !refusal_;
    }
    const std::optional<RefusedRow>& Refusal() const { return refusal_; }

    // What the last row gave each parameter, by name; "<NULL>" for NULL.
    std::map<std::string, std::string> Values() {
        std::map<std::string, std::string> values;
        const auto row = writer_->LastValues();
        for (std::size_t i = 0; i < cmd_->Parameters().Count(); ++i) {
            const std::string_view value = row[i];
            values[cmd_->Parameters().Item(i).Name] =
                database::IsNullValue(value) ? "<NULL>" : std::string(value);
        }
        return values;
    }

    // Ends the session (committing what was written) and reads the table back.
    std::vector<TempSqliteDb::Row> Rows(const std::string& select = "SELECT * FROM Dst") {
        // The command works on the connection and goes first. Afterwards cmd_ is null, and Insert
        // and Values, which use it unchecked, may no longer be called. Sorting by rowid gives the
        // rows in the order they were written, so `select` must not bring its own ORDER BY.
        cmd_.reset();
        cn_->Close();
        return db_.Query(select + " ORDER BY rowid");
    }

    database::Command& Command() { return *cmd_; }
    const InsertSettings& Settings() const { return s_; }

private:
    InsertSettings s_;
    OutputLayout layout_;
    TempSqliteDb db_;
    std::unique_ptr<database::Connection> cn_;
    std::unique_ptr<database::Command> cmd_;
    std::vector<std::string> levelCells_;
    InsertPlan plan_;
    std::optional<BalancedRowWriter> writer_;
    std::deque<Row> rows_;
    std::deque<std::vector<std::string>> levelRows_;
    std::int64_t tag_ = 0;
    std::optional<RefusedRow> refusal_;
};

// The columns for three levels: a key, description and prefix for each of the two ancestor levels,
// and for the row's own level just Child_Prefix, since its key and description are already in Code
// and Name.
const std::vector<std::string> kSinglePartColumns = {
    "Code",     "ParentCode", "Name",   "Ctx",      "Level_1",     "Desc_1",
    "Prefix_1", "Level_2",    "Desc_2", "Prefix_2", "Child_Prefix"};

// Descriptions and context are off unless asked for; switching them on adds Name, Ctx and the
// Desc_ columns to the command.
InsertSettings SinglePartWithEverything() {
    InsertSettings s;
    s.description = s.context = true;
    return s;
}

TEST(InsertBalancedRow, GivesEveryParameterItsValueFromTheRowAndTheLevelCells) {
    OutputTable out(SinglePartWithEverything(), kSinglePartColumns);
    out.SetLevels({"A", "Top", " ", "B", "Middle", " ", "C", "Own", "?"});
    ASSERT_TRUE(out.Insert({"C", "B", "Own", "X1"}, 4));
    EXPECT_EQ(out.Values(), (std::map<std::string, std::string>{{"Code", "C"},
                                                                {"ParentCode", "B"},
                                                                {"Name", "Own"},
                                                                {"Ctx", "X1"},
                                                                {"Level_1", "A"},
                                                                {"Desc_1", "Top"},
                                                                {"Prefix_1", " "},
                                                                {"Level_2", "B"},
                                                                {"Desc_2", "Middle"},
                                                                {"Prefix_2", " "},
                                                                {"Child_Prefix", "?"}}));

    // The next row overwrites every value, the empty ones included.
    out.SetLevels({"", "", "?", "", "", "?", "", "", " "});
    ASSERT_TRUE(out.Insert({"D", "E", "", ""}, 4));
    for (const auto& [name, value] : out.Values()) {
        if (name == "Code")
            EXPECT_EQ(value, "D");
        else if (name == "ParentCode")
            EXPECT_EQ(value, "E");
        else if (name.starts_with("Prefix_"))
            EXPECT_EQ(value, "?") << name;
        else if (name == "Child_Prefix")
            EXPECT_EQ(value, " ");
        else
            EXPECT_EQ(value, "") << name;
    }

    const auto rows = out.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0],
              (TempSqliteDb::Row{"C", "B", "Own", "X1", "A", "Top", " ", "B", "Middle", " ", "?"}));
    // Empty texts arrive as empty strings, never as nulls.
    EXPECT_EQ(rows[1], (TempSqliteDb::Row{"D", "E", "", "", "", "", "?", "", "", "?", " "}));
}

// With a two-part key the ancestor's key takes two columns as well, ColOne and ColTwo, while its
// prefix stays a single one.
const std::vector<std::string> kTwoPartColumns = {
    "Co", "Sub", "PCo", "PSub", "Level_1ColOne", "Level_1ColTwo", "Prefix_1", "Child_Prefix"};

// Two levels leave one ancestor level in cells 1 to 3, and Child_Prefix comes from cell 6.
InsertSettings TwoPart() {
    InsertSettings s;
    s.childColumn = "Co, Sub";
    s.parentColumn = "PCo,PSub";
    s.levels = 2;
    return s;
}

// A row without parent gets the underscore filler of its parent field's size where that field
// is of a character type (one without a size has an empty filler); no integer, number or date
// is made of underscores, so there the parent is NULL, in the parameter and in the table.
TEST(InsertBalancedRow, BlankParentBecomesTheFillerOfACharacterFieldAndElseNull) {
    using namespace database;
    // `fill` is the width of the parent field and `written` the text expected both in the
    // parameter and in the table. A parent of blanks counts as blank: three of them at width 3
    // give "___". " B " is not blank and keeps its blanks. The filler's length follows the field,
    // not the text given.
    struct Case {
        DataType type;
        const char* parent;
        std::int16_t fill;
        const char* written;
    } cases[] = {
        {adVarChar, "", 5, "_____"},   {adVarChar, "   ", 3, "___"}, {adVarChar, "", 0, ""},
        {adVarChar, " B ", 5, " B "},  {adVarChar, "B", 5, "B"},     {adChar, "", 2, "__"},
        {adVarWChar, "", 0, ""},       {adLongVarChar, " ", 0, ""},  {adInteger, "", 0, "<NULL>"},
        {adBigInt, "  ", 0, "<NULL>"}, {adNumeric, "", 0, "<NULL>"}, {adDBDate, "", 0, "<NULL>"},
        {adDouble, "", 0, "<NULL>"},   {adInteger, "7", 0, "7"},
    };
    OutputTable out(InsertSettings{}, {"Code", "ParentCode", "Level_1", "Prefix_1", "Level_2",
                                       "Prefix_2", "Child_Prefix"});
    std::vector<TempSqliteDb::Row> stored;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " '" + c.parent + "'");
        ASSERT_TRUE(out.Insert({"C", c.parent, "", ""}, c.fill, c.type));
        // Read after every insert, since the next one overwrites the parameter; the stored rows
        // can wait for the end because Rows closes the session.
        EXPECT_EQ(out.Values()["ParentCode"], c.written);
        stored.push_back({c.written});
    }
    // coalesce turns a NULL in the table into the same marker that Values uses, so one list of
    // expected texts serves both checks.
    EXPECT_EQ(out.Rows("SELECT coalesce(ParentCode, '<NULL>') FROM Dst"), stored);

    // Two-part keys: the first parent piece follows the first parent field; the second piece is
    // never replaced.
    OutputTable twoPart(TwoPart(), kTwoPartColumns);
    twoPart.SetLevels({"A,1", "", " ", "", "", "?"});
    // " ,Q" splits into a blank and "Q". The first field is an integer, so its blank becomes NULL,
    // while "Q" passes through untouched.
    ASSERT_TRUE(twoPart.Insert({"A,1", " ,Q", "", ""}, 0, adInteger));
    EXPECT_EQ(twoPart.Values()["PCo"], "<NULL>");
    EXPECT_EQ(twoPart.Values()["PSub"], "Q");
    EXPECT_EQ(twoPart.Rows("SELECT coalesce(PCo, '<NULL>'), PSub FROM Dst"),
              (std::vector<TempSqliteDb::Row>{{"<NULL>", "Q"}}));
}

// The cases differ in where the commas and blanks stand. "A," is accepted, because a comma with
// nothing after it still gives a second piece, an empty one; a key without a comma is refused, as
// the next test shows. The width of 4 explains the "____" for a blank first parent part.
TEST(InsertBalancedRow, TwoPartKeysAreSplitAtTheirCommas) {
    struct Case {
        const char* child;
        const char* parent;
        const char* level1;
        std::vector<std::string> expected;  // Co, Sub, PCo, PSub, Level_1ColOne, Level_1ColTwo
    } cases[] = {
        {"A,1", "B,2", "B,2", {"A", "1", "B", "2", "B", "2"}},
        // A blank first parent part is the filler; the second part stays as it is.
        {"A,1", ",Q", "A,1", {"A", "1", "____", "Q", "A", "1"}},
        {"A,1", " ,", "A,1", {"A", "1", "____", "", "A", "1"}},
        // Pieces are not trimmed; a third piece is ignored.
        {" A , 1 ", "B,2,9", "B, 2,x", {" A ", " 1 ", "B", "2", "B", " 2"}},
        {"A,", "B,2", "B,2", {"A", "", "B", "2", "B", "2"}},
    };
    OutputTable out(TwoPart(), kTwoPartColumns);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.child);
        // The ancestor key goes into cell 1 and has to be split like the other two keys; the "?"
        // lands in cell 6.
        out.SetLevels({c.level1, "", " ", "", "", "?"});
        ASSERT_TRUE(out.Insert({c.child, c.parent, "", ""}, 4));
        auto values = out.Values();
        // The second child parameter keeps the blank of the setting "Co, Sub".
        EXPECT_EQ(
            (std::vector<std::string>{values["Co"], values[" Sub"], values["PCo"], values["PSub"],
                                      values["Level_1ColOne"], values["Level_1ColTwo"]}),
            c.expected);
        EXPECT_EQ(values["Child_Prefix"], "?");
    }
}

TEST(InsertBalancedRow, TwoPartValueWithoutSecondPieceFails) {
    struct Case {
        const char* child;
        const char* parent;
        const char* level1;
        const char* inMessage;
    } cases[] = {
        {"A", "B,2", "B,2", "the child key 'A' has no second part"},
        {"", "B,2", "B,2", "the child key '' has no second part"},
        {"A,1", "B", "B,2", "the parent key 'B' has no second part"},
        {"A,1", "B,2", "B", "the ancestor key 'B' has no second part"},
        {"A,1", "B,2", "", "the ancestor key '' has no second part"},
    };
    OutputTable out(TwoPart(), kTwoPartColumns);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inMessage);
        ScopedRecordingUserInterface ui;
        out.SetLevels({c.level1, "", " ", "", "", "?"});
        EXPECT_FALSE(out.Insert({c.child, c.parent, "", ""}, 4));
        ASSERT_TRUE(out.Refusal());
        EXPECT_THAT(out.Refusal()->text, HasSubstr(c.inMessage));
        EXPECT_EQ(out.Refusal()->record, &c - cases + 1);
        // The run shows the refusal; the output only hands it back.
        EXPECT_TRUE(ui->messages.empty());
    }
    EXPECT_TRUE(out.Rows().empty());
}

// With one level there are no ancestor columns. Child_Prefix comes from cell 3 x 1 = 3, and the
// texts in cells 1 and 2 must show up nowhere.
TEST(InsertBalancedRow, OneLevelWritesOnlyTheKeysAndCellThree) {
    InsertSettings s;
    s.levels = 1;
    OutputTable out(s, {"Code", "ParentCode", "Child_Prefix"});
    out.SetLevels({"ignored", "ignored", " "});
    ASSERT_TRUE(out.Insert({"C", "", "", ""}, 2));
    EXPECT_EQ(out.Rows(), (std::vector<TempSqliteDb::Row>{{"C", "__", " "}}));
}

// The database's own text comes back with the refused row; the rows before it stay.
TEST(InsertBalancedRow, DatabaseRefusalGivesItsTextAndKeepsEarlierRows) {
    InsertSettings s;
    s.levels = 1;
    OutputTable out(s, {"Code", "ParentCode", "Child_Prefix"}, "UNIQUE (\"Code\")");
    out.SetLevels({"", "", " "});
    ScopedRecordingUserInterface ui;
    ASSERT_TRUE(out.Insert({"A", "", "", ""}, 1));
    ASSERT_TRUE(out.Insert({"B", "A", "", ""}, 1));
    EXPECT_FALSE(out.Insert({"A", "B", "", ""}, 1));
    ASSERT_TRUE(out.Refusal());
    EXPECT_EQ(out.Refusal()->record, 3);
    EXPECT_THAT(out.Refusal()->text, HasSubstr("UNIQUE constraint failed"));
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(out.Rows("SELECT Code, ParentCode FROM Dst"),
              (std::vector<TempSqliteDb::Row>{{"A", "_"}, {"B", "A"}}));
}

// The run always lays a row out from as many cells as its levels have: fewer are the
// program's own fault, never a refused row.
TEST(InsertBalancedRow, TooFewLevelCellsAreAnInternalFault) {
    OutputTable out(InsertSettings{}, {"Code", "ParentCode", "Level_1", "Prefix_1", "Level_2",
                                       "Prefix_2", "Child_Prefix"});
    out.LevelCells().resize(9);  // cells 0 to 8: no cell 9 for Child_Prefix
    try {
        out.Insert({"C", "P", "", ""}, 1);
        ADD_FAILURE() << "no fault";
    } catch (const InternalFault& fault) {
        EXPECT_THAT(fault.what(), HasSubstr("no cell 9"));
    }
}

// Each command has its plan: commands prepared for layouts with other columns get the row at
// their own parameter positions.
TEST(InsertBalancedRow, PlanFollowsTheCommandItWasPreparedWith) {
    InsertSettings s;
    s.levels = 1;
    InsertSettings described = s;
    described.table = "Other";
    described.description = true;
    const OutputLayout layout = s.Layout();
    const OutputLayout describedLayout = described.Layout();
    TempSqliteDb db({"CREATE TABLE Dst (Code TEXT, ParentCode TEXT, Child_Prefix TEXT)",
                     "CREATE TABLE Other (Child_Prefix TEXT, Name TEXT, ParentCode TEXT, "
                     "Code TEXT)"});
    auto cn = db.Connect();
    InsertCommand first = PrepareWithPlan(*cn, s);
    InsertCommand second = PrepareWithPlan(*cn, described);
    ASSERT_NE(first.command, nullptr);
    ASSERT_NE(second.command, nullptr);
    const std::vector<std::string_view> cells = {"", "", "", "?"};
    BalancedRowWriter firstWriter(*first.command, first.plan, layout);
    BalancedRowWriter secondWriter(*second.command, second.plan, describedLayout);
    ASSERT_EQ(firstWriter.Write({"A", "P", "", ""}, cells, 1), std::nullopt);
    ASSERT_EQ(secondWriter.Write({"B", "P", "dB", ""}, cells, 1), std::nullopt);
    EXPECT_EQ(ParameterNames(*second.command),
              (std::vector<std::string>{"Code", "ParentCode", "Name", "Child_Prefix"}));
    EXPECT_EQ(std::vector<std::string_view>(firstWriter.LastValues().begin(),
                                            firstWriter.LastValues().end()),
              (std::vector<std::string_view>{"A", "P", "?"}));
    EXPECT_EQ(std::vector<std::string_view>(secondWriter.LastValues().begin(),
                                            secondWriter.LastValues().end()),
              (std::vector<std::string_view>{"B", "P", "dB", "?"}));
    first.command.reset();
    second.command.reset();
    cn->Close();
    EXPECT_EQ(db.Query("SELECT Code, ParentCode, Child_Prefix FROM Dst"),
              (std::vector<TempSqliteDb::Row>{{"A", "P", "?"}}));
    EXPECT_EQ(db.Query("SELECT Code, Name, Child_Prefix FROM Other"),
              (std::vector<TempSqliteDb::Row>{{"B", "dB", "?"}}));
}

}  // namespace
}  // namespace levelizer
