#include "database/odbc/OdbcConnectionString.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "database/OpenConnection.h"
#include "platform/Error.h"

namespace levelizer::database {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::vector<std::string> kAllDrivers = {"SQLite3", "SQL Server", "FreeTDS",
                                              "ODBC Driver 17 for SQL Server",
                                              "ODBC Driver 18 for SQL Server"};
const std::vector<std::string> kFreeTdsOnly = {"SQLite3", "FreeTDS"};

struct Login {
    const char* dataSource;
    const char* catalog;
    bool trusted;
    const char* user = "";
    const char* password = "";
};

// The settings as a run makes them: trusted logins carry no user or password, whatever the
// settings hold.
ConnectionSettings SettingsOf(const Login& login) {
    return ConnectionSettingsOf(login.dataSource, login.catalog, login.trusted, login.user,
                                login.password);
}

TEST(OdbcConnectionString, ComposesQuotedValuesForSqlServer) {
    struct Case {
        Login login;
        const char* expected;
    } cases[] = {
        {{"srv", "Db", true},
         "Driver={ODBC Driver 18 for SQL Server};Server={srv};Database={Db};"
         "Trusted_Connection=yes;"},
        {{"srv\\inst,1433", "", false, "sa", "pw"},
         "Driver={ODBC Driver 18 for SQL Server};Server={srv\\inst,1433};UID={sa};PWD={pw};"},
        // Every character that could end a value or add a keyword stays inside its braces.
        {{"a;b=c", "x y;Trusted_Connection=yes", false, " u=1 ", "p;w}d{"},
         "Driver={ODBC Driver 18 for SQL Server};Server={a;b=c};"
         "Database={x y;Trusted_Connection=yes};UID={ u=1 };PWD={p;w}}d{};"},
        {{"srv", "Db", false, "u", "}};UID={admin"},
         "Driver={ODBC Driver 18 for SQL Server};Server={srv};Database={Db};UID={u};"
         "PWD={}}}};UID={admin};"},
        {{"", "", false, "u", ""},
         "Driver={ODBC Driver 18 for SQL Server};Server={};UID={u};PWD={};"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComposeConnectionString(SettingsOf(c.login), kAllDrivers), c.expected)
            << c.login.dataSource << " / " << c.login.user;
}

TEST(OdbcConnectionString, TakesAnOdbcStringAsItStands) {
    struct Case {
        const char* dataSource;
        const char* catalog;
        const char* expected;
    } cases[] = {
        {"odbc:Driver={SQLite3};Database=/tmp/a.db", "", "Driver={SQLite3};Database=/tmp/a.db"},
        {"ODBC:DSN=Local", "", "DSN=Local"},
        {"odbc:DSN=Local", "Db", "DSN=Local;Database=Db;"},
        {"odbc:DSN=Local;", "/data/a b.c.db", "DSN=Local;Database=/data/a b.c.db;"},
        {"odbc:", "Db", "Database=Db;"},
        // As it stands: no driver's quoting can be relied on here.
        {"odbc:DSN=Local", " padded", "DSN=Local;Database= padded;"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComposeConnectionString({.server = c.dataSource, .database = c.catalog}, {}),
                  c.expected)
            << c.catalog;
    }
}

TEST(OdbcConnectionString, RefusesWhatCannotGoUnchangedAndNeverShowsTheValue) {
    struct Case {
        std::vector<std::string> drivers;
        Login login;
        const char* reason;
    } cases[] = {
        // FreeTDS reads a value up to the first "};" and keeps a doubled "}" doubled.
        {kFreeTdsOnly, {"srv", "Db", false, "u", "se}cret"}, "\"Password\" holds a \"}\""},
        {kFreeTdsOnly, {"s}rv", "Db", true}, "\"Data Source\" holds a \"}\""},
        {kFreeTdsOnly, {"srv", "D}b", true}, "\"Initial Catalog\" holds a \"}\""},
        {kFreeTdsOnly, {"srv", "Db", false, "u}", "x"}, "\"User ID\" holds a \"}\""},
        // A login without a user would be taken for a trusted one.
        {kAllDrivers, {"srv", "Db", false, "", "se}cret"}, "empty user name"},
        {kFreeTdsOnly, {"srv", "Db", false, "", ""}, "empty user name"},
        {{"SQLite3"}, {"srv", "Db", false, "u", "se}cret"}, "no SQL Server ODBC driver"},
        {{}, {"srv", "Db", true}, "no SQL Server ODBC driver"},
        {{}, {"odbc:DSN=x", "a}b", false, "u", "se}cret"}, "database name holds \"}\""},
        // What a driver that ignores braces would read as keywords of the string.
        {{}, {"odbc:Driver=SQLite3", "h.db;LoadExt=/x/ext.so;x=", true}, "holds \";\""},
        {{}, {"odbc:DSN=x", "{h.db", true}, "holds \"{\""},
        {{}, {"odbc:DSN=x", "a=b", true}, "holds \"=\""},
    };
    for (const auto& c : cases) {
        try {
            const std::string composed = ComposeConnectionString(SettingsOf(c.login), c.drivers);
            ADD_FAILURE() << "composed " << composed;
        } catch (const Error& error) {
            EXPECT_EQ(error.Number(), Error::kDatabase);
            EXPECT_THAT(error.Text(), HasSubstr(c.reason));
            EXPECT_THAT(error.Text(), Not(HasSubstr("se}cret")));
        }
    }
    ConnectionSettings withNul = SettingsOf({"srv", "Db", false, "u", ""});
    withNul.password = std::string("a\0b", 3);
    EXPECT_THROW(ComposeConnectionString(withNul, kAllDrivers), Error);
}

TEST(OdbcConnectionString, FreeTdsTakesQuotedValuesWithoutAClosingBrace) {
    EXPECT_EQ(ComposeConnectionString(SettingsOf({"127.0.0.1,1433", "D;b", false, "u", "p;w{"}),
                                      kFreeTdsOnly),
              "Driver={FreeTDS};Server={127.0.0.1,1433};TDS_Version=7.4;Database={D;b};UID={u};"
              "PWD={p;w{};");
}

// A SQL Server listens on 1433 unless the name carries its port or names an instance; FreeTDS
// must be told so, and only where the name says nothing.
TEST(OdbcConnectionString, FreeTdsGetsThePortOnlyForAHostAlone) {
    struct Case {
        const char* server;
        const char* expected;
    } cases[] = {
        {"sqlhost", "Driver={FreeTDS};Server={sqlhost};Port=1433;TDS_Version=7.4;"},
        {"sqlhost,1500", "Driver={FreeTDS};Server={sqlhost,1500};TDS_Version=7.4;"},
        {"sqlhost\\SALES", "Driver={FreeTDS};Server={sqlhost\\SALES};TDS_Version=7.4;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComposeConnectionString(SettingsOf({c.server, "", true}), kFreeTdsOnly),
                  std::string(c.expected) + "Trusted_Connection=yes;")
            << c.server;
    // Microsoft's drivers know the default port themselves.
    EXPECT_EQ(ComposeConnectionString(SettingsOf({"sqlhost", "", true}), kAllDrivers),
              "Driver={ODBC Driver 18 for SQL Server};Server={sqlhost};Trusted_Connection=yes;");
}

// A user's own FreeTDS string gets the fixed protocol version that keeps the login timeout, and
// the port of a host alone, unless it sets them itself.
TEST(OdbcConnectionString, UsersFreeTdsStringGetsWhatItDoesNotSetItself) {
    struct Case {
        const char* given;
        const char* expected;
    } cases[] = {
        {"Driver=FreeTDS;Server=h", "Driver=FreeTDS;Server=h;TDS_Version=7.4;Port=1433;"},
        {"Driver={freetds};Server=h;UID=u;PWD={p;w};",
         "Driver={freetds};Server=h;UID=u;PWD={p;w};TDS_Version=7.4;Port=1433;"},
        {"Driver=FreeTDS;Server=h,2000", "Driver=FreeTDS;Server=h,2000;TDS_Version=7.4;"},
        {"Driver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so;Server=h\\i",
         "Driver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so;Server=h\\i;TDS_Version=7.4;"},
        {"Driver=FreeTDS;Servername=entry", "Driver=FreeTDS;Servername=entry;TDS_Version=7.4;"},
        // The user's own settings stand.
        {"Driver=FreeTDS;Server=h;Port=2000;tds_version=7.2",
         "Driver=FreeTDS;Server=h;Port=2000;tds_version=7.2"},
        {"Driver=FreeTDS; TDS_Version = auto ;Server=h;port=1433",
         "Driver=FreeTDS; TDS_Version = auto ;Server=h;port=1433"},
        // Not FreeTDS, or its settings in an entry of their own.
        {"DSN=Sales", "DSN=Sales"},
        {"Driver={SQLite3};Database=/tmp/a.db", "Driver={SQLite3};Database=/tmp/a.db"},
        {"Driver={ODBC Driver 18 for SQL Server};Server=h",
         "Driver={ODBC Driver 18 for SQL Server};Server=h"},
        {"Driver={Free;TDS};Server=h", "Driver={Free;TDS};Server=h"},
    };
    for (const auto& c : cases) {
        const ConnectionSettings settings{.server = std::string("odbc:") + c.given};
        EXPECT_EQ(ComposeConnectionString(settings, {}), c.expected) << c.given;
    }
}

// A DSN for FreeTDS gets the protocol version only where the DSN does not set one; its port is
// its own. (What the DSNs hold stands in for odbc.ini here; SqlServerLogin reads a real one.)
TEST(OdbcConnectionString, FreeTdsDsnGetsTheVersionItDoesNotSet) {
    const std::map<std::string, std::map<std::string, std::string>> dsns = {
        {"Tds", {{"Driver", "FreeTDS"}, {"Server", "h"}}},
        {"TdsVersioned", {{"Driver", "FreeTDS"}, {"TDS_Version", "7.2"}}},
        {"Lite", {{"Driver", "SQLite3"}}},
    };
    const DsnEntryReader reader = [&](const std::string& dsn,
                                      const std::string& key) -> std::optional<std::string> {
        const auto entry = dsns.find(dsn);
        if (entry == dsns.end()) return std::nullopt;
        const auto value = entry->second.find(key);
        if (value == entry->second.end()) return std::nullopt;
        return value->second;
    };
    struct Case {
        const char* given;
        const char* expected;
    } cases[] = {
        {"DSN=Tds", "DSN=Tds;TDS_Version=7.4;"},
        {"DSN=Tds;UID=u;PWD=p", "DSN=Tds;UID=u;PWD=p;TDS_Version=7.4;"},
        {"DSN=Tds;TDS_Version=8.0", "DSN=Tds;TDS_Version=8.0"},
        {"DSN=TdsVersioned", "DSN=TdsVersioned"},
        {"DSN=Lite", "DSN=Lite"},
        {"DSN=Missing", "DSN=Missing"},
    };
    for (const auto& c : cases) {
        const ConnectionSettings settings{.server = std::string("odbc:") + c.given};
        EXPECT_EQ(ComposeConnectionString(settings, {}, reader), c.expected) << c.given;
    }
}

// A string whose driver is psqlODBC, named by its library or by a driver entry that names it,
// gets the setting that spares a savepoint per statement, unless it or its DSN sets Protocol.
// (What the entries hold stands in for odbc.ini and odbcinst.ini here.)
TEST(OdbcConnectionString, PsqlOdbcStringGetsTransactionRollbackUnlessItSetsProtocol) {
    using Entries = std::map<std::string, std::map<std::string, std::string>>;
    auto readerOf = [](const Entries& entries) -> DsnEntryReader {
        return [entries](const std::string& section,
                         const std::string& key) -> std::optional<std::string> {
            const auto entry = entries.find(section);
            if (entry == entries.end()) return std::nullopt;
            const auto value = entry->second.find(key);
            if (value == entry->second.end()) return std::nullopt;
            return value->second;
        };
    };
    const DsnEntryReader dsns = readerOf({
        {"Pg", {{"Driver", "PostgreSQL Unicode"}}},
        {"PgOwn", {{"Driver", "PostgreSQL Unicode"}, {"Protocol", "7.4-2"}}},
        {"Lite", {{"Driver", "SQLite3"}}},
    });
    const DsnEntryReader drivers = readerOf({
        {"PostgreSQL Unicode", {{"Driver", "psqlodbcw.so"}}},
        {"Pg", {{"Driver", "/opt/pg/lib/PSQLODBCA.SO"}}},
        {"SQLite3", {{"Driver", "libsqlite3odbc.so"}}},
    });
    struct Case {
        const char* given;
        const char* expected;
    } cases[] = {
        {"Driver={PostgreSQL Unicode};Server=h",
         "Driver={PostgreSQL Unicode};Server=h;Protocol=7.4-1;"},
        {"Driver=Pg;Server=h;", "Driver=Pg;Server=h;Protocol=7.4-1;"},
        {"Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so;Server=h",
         "Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so;Server=h;Protocol=7.4-1;"},
        {"DSN=Pg;UID=u", "DSN=Pg;UID=u;Protocol=7.4-1;"},
        // The user's own settings stand.
        {"Driver={PostgreSQL Unicode};protocol=7.4-2",
         "Driver={PostgreSQL Unicode};protocol=7.4-2"},
        {"DSN=PgOwn", "DSN=PgOwn"},
        // Not psqlODBC.
        {"Driver={PostgreSQL Other};Server=h", "Driver={PostgreSQL Other};Server=h"},
        {"Driver=SQLite3;Database=a.db", "Driver=SQLite3;Database=a.db"},
        {"DSN=Lite", "DSN=Lite"},
    };
    for (const auto& c : cases) {
        const ConnectionSettings settings{.server = std::string("odbc:") + c.given};
        EXPECT_EQ(ComposeConnectionString(settings, {}, dsns, drivers), c.expected) << c.given;
    }
}

TEST(OdbcConnectionString, ChoosesTheBestInstalledSqlServerDriver) {
    struct Case {
        std::vector<std::string> installed;
        std::optional<std::string> chosen;
    } cases[] = {
        {kAllDrivers, "ODBC Driver 18 for SQL Server"},
        {{"FreeTDS", "ODBC Driver 17 for SQL Server"}, "ODBC Driver 17 for SQL Server"},
        {{"SQL Server", "freetds"}, "freetds"},  // the installed spelling, found in any case
        {{"SQL Server"}, "SQL Server"},
        {{"SQLite3", "ODBC Driver 19 for SQL Server"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseSqlServerDriver(c.installed), c.chosen)
            << (c.installed.empty() ? "(none)" : c.installed.front());
}

}  // namespace
}  // namespace levelizer::database
