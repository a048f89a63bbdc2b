// The transaction guard on a real connection (unixODBC and the SQLite ODBC driver): however its
// scope is left, nothing of the transaction stays open and the connection is back in
// autocommit, so a statement run afterwards is committed as it runs.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "database/TempSqliteDb.h"
#include "database/odbc/OdbcHandle.h"
#include "database/odbc/OdbcTestEnvironment.h"
#include "database/odbc/OdbcText.h"
#include "database/odbc/OdbcTransaction.h"

namespace levelizer::database {
namespace {

using testing::TempSqliteDb;
using Row = TempSqliteDb::Row;

class RawConnection {
public:
    explicit RawConnection(const TempSqliteDb& db) : environment_(SQL_HANDLE_ENV, SQL_NULL_HANDLE) {
        SQLSetEnvAttr(environment_.Get(), SQL_ATTR_ODBC_VERSION, AsPointer(SQL_OV_ODBC3), 0);
        connection_ = OdbcHandle(SQL_HANDLE_DBC, environment_.Get());
        std::u16string text = Utf8ToUtf16(std::string("Driver={") + testing::kSqliteDriver +
                                              "};NoCreat=1;Database=" + db.Path() + ";",
                                          "connection string");
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLDriverConnectW(
                Get(), nullptr, reinterpret_cast<SQLWCHAR*>(text.data()),
                static_cast<SQLSMALLINT>(text.size()), nullptr, 0, &length, SQL_DRIVER_NOPROMPT)))
            throw std::runtime_error("the SQLite ODBC driver did not connect");
    }
    ~RawConnection() { SQLDisconnect(Get()); }

    SQLHDBC Get() const { return connection_.Get(); }

    void Insert(const std::string& code) const {
        OdbcHandle statement(SQL_HANDLE_STMT, Get());
        std::u16string sql = Utf8ToUtf16("INSERT INTO T VALUES ('" + code + "')", "statement");
        ASSERT_TRUE(
            SQL_SUCCEEDED(SQLExecDirectW(statement.Get(), reinterpret_cast<SQLWCHAR*>(sql.data()),
                                         static_cast<SQLINTEGER>(sql.size()))));
    }

    bool Autocommit() const {
        SQLULEN value = SQL_AUTOCOMMIT_OFF;
        SQLGetConnectAttrW(Get(), SQL_ATTR_AUTOCOMMIT, &value, sizeof value, nullptr);
        return value == SQL_AUTOCOMMIT_ON;
    }

private:
    OdbcHandle environment_;
    OdbcHandle connection_;
};

// A row inserted in the transaction, the scope left as the case says, then a row inserted after
// it, which autocommit must have committed at once: the table is read through a connection of
// its own while the guarded one is still open.
TEST(OdbcTransaction, HoweverTheScopeIsLeftTheConnectionIsBackInAutocommit) {
    enum class Leave { kThrow, kCommitThenThrow, kRollBack, kNotWanted };
    struct Case {
        const char* what;
        Leave leave;
        std::vector<Row> table;
    } cases[] = {
        {"an exception before anything was ended", Leave::kThrow, {{"after"}}},
        {"committed, then an exception", Leave::kCommitThenThrow, {{"inside"}, {"after"}}},
        {"rolled back by the caller", Leave::kRollBack, {{"after"}}},
        {"no transaction wanted", Leave::kNotWanted, {{"inside"}, {"after"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempSqliteDb db({"CREATE TABLE T (Code TEXT)"});
        RawConnection connection(db);
        try {
            OdbcTransaction transaction(connection.Get(), c.leave != Leave::kNotWanted);
            EXPECT_EQ(transaction.Held(), c.leave != Leave::kNotWanted);
            connection.Insert("inside");
            if (c.leave == Leave::kCommitThenThrow) {
                ASSERT_TRUE(transaction.Commit());
                throw std::runtime_error("a failure after the commit");
            }
            if (c.leave == Leave::kRollBack) {
                ASSERT_TRUE(transaction.RollBack());
                ASSERT_TRUE(transaction.ReturnToAutocommit());
            }
            if (c.leave == Leave::kThrow) throw std::runtime_error("a failure while sending");
        } catch (const std::runtime_error&) {
        }
        EXPECT_TRUE(connection.Autocommit());
        connection.Insert("after");
        EXPECT_EQ(db.Query("SELECT Code FROM T ORDER BY rowid"), c.table);
    }
}

}  // namespace
}  // namespace levelizer::database
