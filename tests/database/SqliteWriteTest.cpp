#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "database/Command.h"
#include "database/Recordset.h"
#include "database/TempSqliteDb.h"
#include "platform/Error.h"

namespace levelizer::database {
namespace {

using testing::TempSqliteDb;

// A table T (id, v) and an insert command on it, as the output writing prepares one.
class SqliteWrite : public ::testing::Test {
protected:
    TempSqliteDb db{{"CREATE TABLE T (id INTEGER PRIMARY KEY, v VARCHAR(10))"}};

    static std::unique_ptr<Command> Insert(Connection& cn) {
        auto command = std::make_unique<Command>();
        command->SetActiveConnection(cn);
        command->CommandText = "INSERT INTO [T] ([id], [v]) VALUES (?, ?)";
        command->Parameters().Append(Command::CreateParameter("id", adInteger));
        command->Parameters().Append(Command::CreateParameter("v", adVarChar, 10));
        return command;
    }
    static void Row(Command& command, int id, const std::string& v = "x") {
        command.Parameters().Item("id").Value = std::to_string(id);
        command.Parameters().Item("v").Value = v;
        command.Execute();
    }
    std::string Count() const { return db.QueryText("SELECT count(*) FROM T"); }
};

// Rows before a refused one stay, across a full batch and a part batch, and are committed
// before the failure is reported: another connection sees them while ours is still open.
TEST_F(SqliteWrite, RowsBeforeAFailedInsertStay) {
    auto cn = db.Connect();
    auto insert = Insert(*cn);
    for (int id = 1; id <= 7000; ++id) Row(*insert, id);
    try {
        Row(*insert, 1);
        FAIL() << "a duplicate key was inserted";
    } catch (const Error& error) {
        EXPECT_EQ(error.Number(), Error::kDatabase);
        EXPECT_NE(error.Text().find("UNIQUE constraint failed"), std::string::npos) << error.Text();
    }
    EXPECT_EQ(Count(), "7000");

    // The next rows go on in a new batch and are kept when the connection is dropped.
    Row(*insert, 7001);
    Row(*insert, 7002);
    cn.reset();
    EXPECT_EQ(Count(), "7002");
    EXPECT_THROW(Row(*insert, 7003), Error);  // the command outlived its connection

    auto again = db.Connect();
    Recordset rs;
    rs.Open("SELECT count(*) AS n FROM [T]", *again);
    EXPECT_EQ(rs.Fields("n").Value().value_or(""), "7002");
}

TEST_F(SqliteWrite, ClosingOrDroppingTheConnectionCommits) {
    {
        auto cn = db.Connect();
        auto insert = Insert(*cn);
        for (int id = 1; id <= 10; ++id) Row(*insert, id);
        EXPECT_EQ(Count(), "0");  // still in the open batch
        cn->Close();
        EXPECT_EQ(Count(), "10");
        EXPECT_THROW(Row(*insert, 11), Error);
    }
    {
        auto cn = db.Connect();
        auto insert = Insert(*cn);
        Row(*insert, 20);
        insert.reset();
        cn.reset();
    }
    EXPECT_EQ(Count(), "11");
}

TEST_F(SqliteWrite, ValuesAreBoundAsTextAndTheColumnConverts) {
    auto cn = db.Connect();
    auto insert = Insert(*cn);
    Row(*insert, 1, "");
    Row(*insert, 2, "0042");
    cn->Close();
    EXPECT_EQ(db.Query("SELECT typeof(id), v FROM T ORDER BY id"),
              (std::vector<TempSqliteDb::Row>{{"integer", ""}, {"integer", "0042"}}));
}

TEST_F(SqliteWrite, ARefusedStatementFailsItsFirstExecute) {
    auto cn = db.Connect();
    Command missing;
    missing.SetActiveConnection(*cn);
    missing.CommandText = "INSERT INTO [Missing] ([id]) VALUES (?)";
    missing.Parameters().Append(Command::CreateParameter("id", adInteger));
    try {
        missing.Execute();
        FAIL() << "the statement ran";
    } catch (const Error& error) {
        EXPECT_NE(error.Text().find("no such table: Missing"), std::string::npos) << error.Text();
    }

    Command tooFew;
    tooFew.SetActiveConnection(*cn);
    tooFew.CommandText = "INSERT INTO [T] ([id], [v]) VALUES (?, ?)";
    tooFew.Parameters().Append(Command::CreateParameter("id", adInteger));
    EXPECT_THROW(tooFew.Execute(), Error);
}

// A refused statement is quoted as SQLite got it: with SQLite's double quotes, not the
// brackets it was written in, so that a person can run the very text.
TEST_F(SqliteWrite, ARefusedStatementIsQuotedAsSqliteGotIt) {
    auto cn = db.Connect();
    const std::string shown = "\"SELECT \"k\" FROM \"Mis]sing\"\"";
    try {
        Recordset reader;
        reader.Open("SELECT [k] FROM [Mis]]sing]", *cn);
        ADD_FAILURE() << "the reader opened";
    } catch (const Error& error) {
        EXPECT_NE(error.Text().find("refused the statement " + shown), std::string::npos)
            << error.Text();
    }
    Command insert;
    insert.SetActiveConnection(*cn);
    insert.CommandText = "INSERT INTO [Mis]]sing] ([id]) VALUES (?)";
    insert.Parameters().Append(Command::CreateParameter("id", adInteger));
    try {
        insert.Execute();
        ADD_FAILURE() << "the statement ran";
    } catch (const Error& error) {
        EXPECT_NE(error.Text().find("INSERT INTO \"Mis]sing\" (\"id\")"), std::string::npos)
            << error.Text();
        EXPECT_EQ(error.Text().find('['), std::string::npos) << error.Text();
    }
}

// The source is read and written on one connection; a reader left open while rows are
// written (and batches committed) does not disturb either.
TEST_F(SqliteWrite, WritesWhileAReaderIsOpen) {
    db.Exec("CREATE TABLE Src (k INTEGER); INSERT INTO Src VALUES (1), (2), (3)");
    auto cn = db.Connect();
    Recordset rs;
    rs.Open("SELECT [k] FROM [Src] ORDER BY [k]", *cn);
    auto insert = Insert(*cn);
    int id = 0;
    std::string keys;
    for (; !rs.Eof(); rs.MoveNext()) {
        keys += std::string(*rs.Fields("k").Value());
        for (int i = 0; i < 3000; ++i) Row(*insert, ++id);
    }
    EXPECT_EQ(keys, "123");
    cn.reset();
    EXPECT_EQ(Count(), "9000");
}

// Another connection holds the file for a moment; the run waits for it within the timeout.
void HoldLock(const std::string& file, const char* begin, std::chrono::milliseconds hold,
              std::atomic<bool>& held) {
    sqlite3* other = nullptr;
    sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(other, begin, nullptr, nullptr, nullptr);
    sqlite3_exec(other, "INSERT INTO T (id, v) VALUES (1000, 'other')", nullptr, nullptr, nullptr);
    held = true;
    std::this_thread::sleep_for(hold);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

TEST_F(SqliteWrite, WaitsForAShortLockOfAnotherConnection) {
    auto cn = db.Connect();
    auto insert = Insert(*cn);
    std::atomic<bool> held = false;
    std::jthread writer(HoldLock, db.Path(), "BEGIN EXCLUSIVE", std::chrono::milliseconds(700),
                        std::ref(held));
    while (!held) std::this_thread::yield();
    Recordset rs;
    rs.Open("SELECT count(*) AS n FROM [T]", *cn);  // a reader waits as well
    EXPECT_EQ(rs.Fields("n").Value().value_or(""), "1");
    rs.Close();
    Row(*insert, 1);
    cn.reset();
    writer.join();
    EXPECT_EQ(Count(), "2");
}

TEST_F(SqliteWrite, GivesUpWhenTheLockOutlastsTheTimeout) {
    auto cn = db.Connect(1);
    auto insert = Insert(*cn);
    std::atomic<bool> held = false;
    std::jthread writer(HoldLock, db.Path(), "BEGIN IMMEDIATE", std::chrono::milliseconds(2500),
                        std::ref(held));
    while (!held) std::this_thread::yield();
    try {
        Row(*insert, 1);
        ADD_FAILURE() << "the row was written through another connection's lock";
    } catch (const Error& error) {
        EXPECT_NE(error.Text().find("database is locked"), std::string::npos) << error.Text();
    }
    writer.join();
    Row(*insert, 2);
    cn.reset();
    EXPECT_EQ(Count(), "2");
}

}  // namespace
}  // namespace levelizer::database

namespace levelizer::database {
namespace {

std::string SqlTextLiteral(const std::string& text) {
    std::string literal = "'";
    for (char c : text) {
        if (c == '\'') literal += '\'';
        literal += c;
    }
    return literal + "'";
}

// Every value is assigned as text. A text that is exactly how SQLite writes a number of the
// parameter's integer or floating type goes in as that number, so that a column without a
// declared type holds the number a server would store; any other text goes in as itself, and
// each column then keeps it exactly as it keeps the same text written in an INSERT of
// SQLite's own: nothing SQLite takes is refused.
TEST(SqliteTypedValues, ExactNumbersAreBoundAsNumbersAndOtherTextsAsSqliteTakesThem) {
    struct Case {
        int type;
        const char* value;
        const char* untyped;  // what the column without a declared type holds
    } cases[] = {
        {adInteger, "42", "integer 42"},
        {adBigInt, "-9000000000", "integer -9000000000"},
        {adSmallInt, "40000", "integer 40000"},
        {adDouble, "2.5", "real 2.5"},
        {adSingle, "1.0e+20", "real 1.0e+20"},
        {adInteger, " -7 ", "text  -7 "},
        {adSmallInt, "+12", "text +12"},
        {adInteger, "007", "text 007"},
        {adInteger, "", "text "},
        {adInteger, "_____", "text _____"},
        {adInteger, "1.5", "text 1.5"},
        {adInteger, "99999999999999999999", "text 99999999999999999999"},
        {adDouble, "1e3", "text 1e3"},
        {adDouble, "nan", "text nan"},
        {adVarChar, "42", "text 42"},
        {adNumeric, "1.50", "text 1.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " '" + c.value + "'");
        testing::TempSqliteDb db{{"CREATE TABLE U (n INTEGER, v, t TEXT, i INTEGER, r REAL)"}};
        auto cn = db.Connect();
        Command insert;
        insert.SetActiveConnection(*cn);
        insert.CommandText = "INSERT INTO [U] ([n], [v], [t], [i], [r]) VALUES (1, ?, ?, ?, ?)";
        for (const char* name : {"v", "t", "i", "r"}) {
            insert.Parameters().Append(Command::CreateParameter(name, c.type));
            insert.Parameters().Item(name).Value = c.value;
        }
        insert.Execute();
        cn->Close();
        const std::string literal = SqlTextLiteral(c.value);
        db.Exec("INSERT INTO U VALUES (2, NULL, " + literal + ", " + literal + ", " + literal +
                ")");
        const auto stored = [&](const char* column, int row) {
            return db.QueryText("SELECT typeof(" + std::string(column) + ") || ' ' || " + column +
                                " FROM U WHERE n = " + std::to_string(row));
        };
        EXPECT_EQ(stored("v", 1), c.untyped);
        for (const char* column : {"t", "i", "r"}) EXPECT_EQ(stored(column, 1), stored(column, 2));
    }
}

// A parameter marked NULL, and a NULL view handed over as the row's value, go in as NULL
// whatever their type; an empty text stays an empty text.
TEST(SqliteTypedValues, NullGoesInAsNull) {
    testing::TempSqliteDb db{{"CREATE TABLE U (a INTEGER, b TEXT)"}};
    auto cn = db.Connect();
    Command insert;
    insert.SetActiveConnection(*cn);
    insert.CommandText = "INSERT INTO [U] ([a], [b]) VALUES (?, ?)";
    insert.Parameters().Append(Command::CreateParameter("a", adInteger));
    insert.Parameters().Append(Command::CreateParameter("b", adVarChar, 4));
    insert.Parameters().Item("a").IsNull = true;
    insert.Execute();
    const std::string_view views[] = {NullValue(), NullValue()};
    insert.ExecuteDeferred(views, 2);
    const std::string_view empty[] = {"7", ""};
    insert.ExecuteDeferred(empty, 3);
    cn->Close();
    EXPECT_EQ(
        db.Query("SELECT typeof(a), typeof(b) FROM U ORDER BY rowid"),
        (std::vector<TempSqliteDb::Row>{{"null", "text"}, {"null", "null"}, {"integer", "text"}}));
}

}  // namespace
}  // namespace levelizer::database
