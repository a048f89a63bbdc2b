// Whole runs of the real binary on SQLite files, as the host starts it: the status file and
// the log it reads afterwards, the output table, and the exit status.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "BinaryRun.h"

namespace levelizer::e2e {
namespace {

// The worked example: A heads the chain A-B-C, and D's parent X is the child of no record.
const char* const kSourceTable = "CREATE TABLE Src (Code VARCHAR(8), ParentCode VARCHAR(8))";
const char* const kSourceRows =
    "INSERT INTO Src VALUES ('A', NULL), ('B', 'A'), ('C', 'B'), ('D', 'X')";

std::string ConstrainedOutputTable(int levels, const std::string& constraint = "") {
    std::string sql = "CREATE TABLE Dst (Code VARCHAR(8), ParentCode VARCHAR(8)";
    for (int n = 1; n < levels; ++n)
        sql += ", Level_" + std::to_string(n) + " VARCHAR(8), Prefix_" + std::to_string(n) +
               " CHAR(1)";
    sql += ", Child_Prefix CHAR(1)";
    if (!constraint.empty()) sql += ", " + constraint;
    return sql + ")";
}

// The run fixture of the end-to-end tests, with a stricter success: a run started by the host
// prints nothing when it succeeds.
class Run : public BinaryRun {
protected:
    ProcessOutcome Start(const Switches& changes = {}) { return BinaryRun::Run(changes); }
    Rows Output(const std::string& columns = "*") const {
        return db_.Query("SELECT " + columns + " FROM Dst ORDER BY rowid");
    }
    void ExpectSuccess(const ProcessOutcome& outcome) const {
        BinaryRun::ExpectSuccess(outcome);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "");
    }
};

TEST_F(Run, TheExampleCommandBalancesTheWorkedExample) {
    Exec(kSourceTable);
    Exec(kSourceRows);
    Exec(ConstrainedOutputTable(3));
    ExpectSuccess(Start());
    EXPECT_EQ(Output(), (Rows{
                            {"C", "B", "A", " ", "B", " ", " "},
                            {"D", "X", "X", " ", "D", " ", "?"},
                        }));
}

TEST_F(Run, FourLevelsWithParentsIncluded) {
    Exec(kSourceTable);
    Exec(kSourceRows);
    Exec(ConstrainedOutputTable(4));
    ExpectSuccess(Start({{"/l", "4"}, {"/n", "True"}}));
    // The top record's missing parent is written as the filler of ParentCode's size.
    EXPECT_EQ(Output(), (Rows{
                            {"A", "________", "A", " ", "A", " ", "A", "?", "?"},
                            {"B", "A", "A", " ", "B", " ", "B", " ", "?"},
                            {"C", "B", "A", " ", "B", " ", "C", " ", "?"},
                            {"D", "X", "X", " ", "D", " ", "D", "?", "?"},
                        }));
}

// The same key B,2 under two contexts is two nodes; descriptions travel with every level.
TEST_F(Run, TwoPartKeysWithDescriptionsAndContext) {
    Exec(
        "CREATE TABLE Src (Co VARCHAR(4), Sub VARCHAR(4), PCo VARCHAR(4), PSub VARCHAR(4),"
        " Name VARCHAR(20), Ctx VARCHAR(3))");
    Exec(
        "INSERT INTO Src VALUES"
        " ('A', '1', NULL, NULL, 'Alpha', 'K1'), ('B', '2', 'A', '1', 'Beta', 'K1'),"
        " ('C', '3', 'B', '2', 'Gamma', 'K1'), ('E', '5', NULL, NULL, 'Echo  ', 'K1'),"
        " ('B', '2', NULL, NULL, 'Beta two', 'K2'), ('D', '4', 'B', '2', 'Delta', 'K2')");
    Exec(
        "CREATE TABLE Dst (Co VARCHAR(4), Sub VARCHAR(4), PCo VARCHAR(4), PSub VARCHAR(4),"
        " Name VARCHAR(20), Ctx VARCHAR(3), Level_1ColOne VARCHAR(4), Level_1ColTwo VARCHAR(4),"
        " Desc_1 VARCHAR(20), Prefix_1 CHAR(1), Level_2ColOne VARCHAR(4),"
        " Level_2ColTwo VARCHAR(4), Desc_2 VARCHAR(20), Prefix_2 CHAR(1), Child_Prefix CHAR(1))");
    ExpectSuccess(Start({{"/c", "Co,Sub"}, {"/p", "PCo, PSub"}, {"/d", "Name"}, {"/t", "Ctx"}}));
    EXPECT_EQ(
        Output(),
        (Rows{
            {"C", "3", "B", "2", "Gamma", "K1", "A", "1", "Alpha", " ", "B", "2", "Beta", " ", " "},
            {"E", "5", "____", "", "Echo  ", "K1", "E", "5", "Echo  ", " ", "E", "5", "Echo  ", " ",
             "?"},
            {"D", "4", "B", "2", "Delta", "K2", "B", "2", "Beta two", " ", "D", "4", "Delta", " ",
             "?"},
        }));
}

// The reason goes to stderr, and the run's failure last; the log says only what the host reads.
TEST_F(Run, AMissingDatabaseFileGivesTheConnectionMessage) {
    const ProcessOutcome outcome = Start({{"/D", "missing.db"}});
    ExpectFailure(outcome, "The connection to the database could not be established");
    EXPECT_TRUE(Contains(outcome.err,
                         "Levelizer: error: the connection to the database could not be "
                         "established: "))
        << outcome.err;
    EXPECT_TRUE(outcome.err.ends_with(
        "\nLevelizer: error: the run failed: The connection to the database could not be "
        "established\n"))
        << outcome.err;
}

// Without a terminal as well: a script that started the run learns why from stderr.
TEST_F(Run, AnEmptyInputTableIsNamedByItsText) {
    Exec(kSourceTable);
    Exec(ConstrainedOutputTable(3));
    const ProcessOutcome outcome = Start({{"/i", "main.Src"}});
    ExpectFailure(outcome, "The file main.Src does not contain any records!");
    EXPECT_EQ(outcome.err,
              "Levelizer: error: the run failed: the input table main.Src holds no rows (logged "
              "as \"The file main.Src does not contain any records!\")\n");
}

// The database's refusal is shown (on stderr here); the log names the record's kind.
TEST_F(Run, AFailedInsertLogsTheRecordMessage) {
    struct Case {
        const char* refused;
        const char* log;
        Rows kept;
    } cases[] = {
        {"A", "Record could not be inserted!", {}},
        {"C", "Record could not be inserted!Code'ParentCode", {{"A"}, {"B"}}},
    };
    Exec(kSourceTable);
    Exec(kSourceRows);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        Exec("DROP TABLE IF EXISTS Dst");
        Exec(ConstrainedOutputTable(3, std::string("CHECK (Code <> '") + c.refused + "')"));
        const ProcessOutcome outcome = Start({{"/n", "True"}});
        ExpectFailure(outcome, c.log);
        EXPECT_TRUE(Contains(outcome.err, "Levelizer")) << outcome.err;
        EXPECT_TRUE(Contains(outcome.err, "CHECK constraint failed")) << outcome.err;
        EXPECT_EQ(Output("Code"), c.kept);
    }
}

TEST_F(Run, AnInsertCommandThatCannotBePreparedLeavesAnEmptyLog) {
    Exec(kSourceTable);
    Exec(kSourceRows);
    Exec(ConstrainedOutputTable(2));  // one level group short of three levels
    const ProcessOutcome outcome = Start();
    ExpectFailure(outcome, "");
    EXPECT_TRUE(Contains(outcome.err, "Levelizer: error: ")) << outcome.err;
    EXPECT_TRUE(Contains(outcome.err, "Level_2")) << outcome.err;
    EXPECT_TRUE(outcome.err.ends_with(
        "\nLevelizer: error: the run failed: the insert command could not be prepared\n"))
        << outcome.err;
    EXPECT_TRUE(Output().empty());
}

TEST_F(Run, ASourceWhoseRowsAllNameThemselvesSucceedsWithoutRows) {
    Exec(kSourceTable);
    Exec("INSERT INTO Src VALUES ('A', 'A'), ('B', 'B')");
    Exec(ConstrainedOutputTable(3));
    ExpectSuccess(Start());
    EXPECT_TRUE(Output().empty());
}

TEST_F(Run, ASecondRunOverwritesBothFiles) {
    Exec(kSourceTable);
    Exec(kSourceRows);
    Exec(ConstrainedOutputTable(3));
    ExpectSuccess(Start());
    ExpectFailure(Start({{"/D", "missing.db"}}),
                  "The connection to the database could not be established");
    ExpectSuccess(Start());
    // An error that ends the run uncaught leaves FAILURE and an empty log.
    const ProcessOutcome outcome = Start({{"/i", "Nowhere"}});
    ExpectFailure(outcome, "");
    EXPECT_TRUE(Contains(outcome.err, "Nowhere")) << outcome.err;
}

TEST_F(Run, ThePasswordStandsInNeitherFile) {
    Exec(kSourceTable);
    Exec(kSourceRows);
    Exec(ConstrainedOutputTable(3));
    const ProcessOutcome outcome = Start({{"/T", "False"}, {"/U", "reader"}, {"/P", "Pa55-word"}});
    ExpectFailure(outcome, "The connection to the database could not be established");
    EXPECT_FALSE(Contains(outcome.out + outcome.err, "Pa55-word"));
    // A trusted login does not use the password at all.
    ExpectSuccess(Start({{"/U", "reader"}, {"/P", "Pa55-word"}}));
}

TEST_F(Run, ADepthBeyondTheCellLimitLeavesFailure) {
    Exec(kSourceTable);
    Exec(kSourceRows);
    Exec(ConstrainedOutputTable(3));
    ExpectSuccess(Start());
    const ProcessOutcome outcome = Start({{"/l", "10922"}});
    ExpectFailure(outcome, "");
    EXPECT_TRUE(Contains(outcome.err, "Overflow")) << outcome.err;
}

}  // namespace
}  // namespace levelizer::e2e
