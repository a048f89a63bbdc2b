// The SQL Server path up to the login: FreeTDS (registered in the tests' own odbcinst.ini as
// the only SQL Server driver) talks to the tests' own TDS listener, which decodes the login
// packet and refuses it. No server can run here; what reaches the wire is what counts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "database/Connection.h"
#include "database/SecretMask.h"
#include "database/odbc/OdbcTestEnvironment.h"
#include "database/odbc/TdsListener.h"
#include "platform/Error.h"

namespace levelizer::database {
namespace {

using ::testing::ContainsRegex;
using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using testing::TdsListener;

// A short login timeout keeps a failure quick; the listener answers at once anyway.
constexpr int kTimeoutSeconds = 5;

std::string Server(const TdsListener& listener) {
    return "127.0.0.1," + std::to_string(listener.Port());
}

// Opens a connection with the settings `configure` gives and returns the error that refuses it.
Error RefusedOpen(const std::function<void(ConnectionSettings&)>& configure) {
    Connection cn;
    ConnectionSettings settings;
    settings.loginSeconds = kTimeoutSeconds;
    configure(settings);
    try {
        cn.Open(settings);
    } catch (const Error& error) {
        return error;
    }
    ADD_FAILURE() << "the listener refuses every login, yet the connection opened";
    return Error(Error::kInvalidArgument, "the connection opened");
}

// A trusted login to `dataSource` with a login timeout of one second, for the tests whose
// server never answers: the refusal and how long it took to come.
struct TimedRefusal {
    Error error;
    std::chrono::steady_clock::duration waited;
};
TimedRefusal TimedTrustedLogin(const std::string& dataSource) {
    const auto start = std::chrono::steady_clock::now();
    Error error = RefusedOpen([&](ConnectionSettings& settings) {
        settings.loginSeconds = 1;
        settings.server = dataSource;
    });
    return {std::move(error), std::chrono::steady_clock::now() - start};
}

TEST(SqlServerLogin, UserLoginSendsExactlyTheGivenUserPasswordAndDatabase) {
    TdsListener listener;
    const std::string user = "levelizer_ü";
    const std::string password = "p@ss;w=rd {é ✓";
    const Error error = RefusedOpen([&](ConnectionSettings& settings) {
        settings.server = Server(listener);
        settings.trusted = false;
        settings.userName = user;
        settings.password = password;
        settings.database = "Hierarchy; Db=x";
    });
    listener.Stop();

    ASSERT_EQ(listener.Logins().size(), 1u);
    const auto login = listener.Logins().front();
    EXPECT_FALSE(login.integratedSecurity);
    EXPECT_EQ(login.sspiBytes, 0u);
    EXPECT_EQ(login.userName, user);
    EXPECT_EQ(login.password, password);
    EXPECT_EQ(login.database, "Hierarchy; Db=x");
    // FreeTDS cuts the ",port" off the name in place, a NUL where the comma was.
    EXPECT_THAT(login.serverName, StartsWith("127.0.0.1"));

    // The refusal reaches the caller with every record and its state, but the record in which
    // the listener echoes the password is withheld whole, so that no part of it points at it.
    EXPECT_EQ(error.Number(), Error::kDatabase);
    EXPECT_THAT(error.Text(), HasSubstr("the ODBC connection could not be opened: "));
    EXPECT_THAT(error.Text(), ContainsRegex(R"(\[[0-9A-Z]{5}\] .*; \[[0-9A-Z]{5}\] )"));
    EXPECT_THAT(error.Text(), HasSubstr(std::string("] ") + SecretMask::kWithheld));
    EXPECT_THAT(error.Text(), Not(HasSubstr(password)));
    EXPECT_THAT(error.Text(), Not(HasSubstr("p@ss")));
}

TEST(SqlServerLogin, TrustedLoginSendsNoUserOrPassword) {
    TdsListener listener;
    const Error error = RefusedOpen([&](ConnectionSettings& settings) {
        settings.server = Server(listener);
        settings.trusted = true;
        // Left over from elsewhere: a trusted login does not use them.
        settings.userName = "someone";
        settings.password = "secret";
        settings.database = "Hierarchy";
    });
    listener.Stop();

    // The driver reached the listener; without a Kerberos ticket it may give up before it
    // sends a login at all, but whatever login it sends carries no user or password.
    EXPECT_GE(listener.PreLogins(), 1);
    for (const auto& login : listener.Logins()) {
        EXPECT_TRUE(login.integratedSecurity);
        EXPECT_THAT(login.userName, IsEmpty());
        EXPECT_THAT(login.password, IsEmpty());
    }
    EXPECT_EQ(error.Number(), Error::kDatabase);
    EXPECT_THAT(error.Text(), ContainsRegex(R"(could not be opened: \[[0-9A-Z]{5}\] )"));
}

TEST(SqlServerLogin, ServerThatDoesNotAnswerFailsOnceTheLoginTimeoutHasPassed) {
    // Without the timeout the driver would wait until the listener gives up after 30 seconds.
    TdsListener listener(TdsListener::Behaviour::kSilent, std::chrono::seconds(30));
    const auto [error, waited] = TimedTrustedLogin(Server(listener));
    listener.Stop();
    EXPECT_LT(waited, std::chrono::seconds(20));
    // Only TDS 7 pre-logins: no fall-back to the Sybase login, which would wait without end.
    EXPECT_THAT(listener.FirstMessages(), Each(0x12));
    EXPECT_THAT(listener.FirstMessages(), Not(IsEmpty()));
    EXPECT_THAT(error.Text(), ContainsRegex(R"(could not be opened: \[[0-9A-Z]{5}\] )"));
}

// A user login to `dataSource` with fixed credentials, for the tests that look only at where
// the login went, not at what it carried.
void RefusedUserLogin(const std::string& dataSource) {
    RefusedOpen([&](ConnectionSettings& settings) {
        settings.server = dataSource;
        settings.trusted = false;
        settings.userName = "someone";
        settings.password = "secret";
        settings.database = "Hierarchy";
    });
}

// A server named by its host alone is a SQL Server on its default port 1433; one named with an
// instance is found through the browser service on UDP 1434, which names the instance's port.
// (The listeners take addresses of their own on the loopback network, so that nothing else on
// the machine holds these ports.)
TEST(SqlServerLogin, HostAloneReachesPort1433AndAnInstanceItsBrowserPort) {
    {
        TdsListener listener(TdsListener::Behaviour::kRefuseLogin, std::chrono::seconds(15),
                             "127.0.0.7", 1433);
        RefusedUserLogin("127.0.0.7");
        listener.Stop();
        ASSERT_EQ(listener.Logins().size(), 1u) << "by host alone";
        EXPECT_EQ(listener.Logins().front().database, "Hierarchy");
    }
    {
        TdsListener listener(TdsListener::Behaviour::kRefuseLogin, std::chrono::seconds(15),
                             "127.0.0.8");
        testing::BrowserResponder browser("127.0.0.8", listener.Port());
        RefusedUserLogin("127.0.0.8\\SALES");
        listener.Stop();
        EXPECT_EQ(browser.InstancesAskedFor(), std::vector<std::string>{"SALES"});
        ASSERT_EQ(listener.Logins().size(), 1u) << "by instance";
        EXPECT_EQ(listener.Logins().front().userName, "someone");
    }
}

// A user's own FreeTDS string without a protocol version still fails once the login timeout
// has passed, instead of falling back to the Sybase login, which waits without end.
TEST(SqlServerLogin, UsersFreeTdsStringKeepsTheLoginTimeout) {
    TdsListener listener(TdsListener::Behaviour::kSilent, std::chrono::seconds(30));
    const auto waited = TimedTrustedLogin("odbc:Driver=FreeTDS;Server=127.0.0.1;Port=" +
                                          std::to_string(listener.Port()) + ";UID=u;PWD=p")
                            .waited;
    listener.Stop();
    EXPECT_LT(waited, std::chrono::seconds(20));
    EXPECT_THAT(listener.FirstMessages(), Each(0x12));
}

// The same through a DSN of the private odbc.ini that names FreeTDS and no protocol version.
TEST(SqlServerLogin, FreeTdsDsnKeepsTheLoginTimeout) {
    TdsListener listener(TdsListener::Behaviour::kSilent, std::chrono::seconds(30));
    {
        std::ofstream ini(testing::OdbcTestFolder() / "odbc.ini");
        ini << "[SilentTds]\nDriver=FreeTDS\nServer=127.0.0.1\nPort=" << listener.Port() << "\n";
    }
    const auto waited = TimedTrustedLogin("odbc:DSN=SilentTds;UID=u;PWD=p").waited;
    listener.Stop();
    std::ofstream(testing::OdbcTestFolder() / "odbc.ini") << "";
    EXPECT_LT(waited, std::chrono::seconds(20));
    EXPECT_THAT(listener.FirstMessages(), Each(0x12));
    EXPECT_THAT(listener.FirstMessages(), Not(IsEmpty()));
}

TEST(SqlServerLogin, OdbcStringGetsTheDatabaseAppendedIntact) {
    TdsListener listener;
    RefusedOpen([&](ConnectionSettings& settings) {
        settings.server =
            "odbc:Driver={FreeTDS};Server=" + Server(listener) + ";UID=someone;PWD=secret";
        settings.database = "Planning Db";
    });
    listener.Stop();
    ASSERT_EQ(listener.Logins().size(), 1u);
    EXPECT_EQ(listener.Logins().front().database, "Planning Db");
    EXPECT_EQ(listener.Logins().front().password, "secret");
}

// Behind an "odbc:" string the driver is not known, so a name that could add a keyword is
// refused before anything reaches the wire.
TEST(SqlServerLogin, OdbcStringRefusesADatabaseThatCouldAddAKeyword) {
    TdsListener listener;
    const Error error = RefusedOpen([&](ConnectionSettings& settings) {
        settings.server =
            "odbc:Driver={FreeTDS};Server=" + Server(listener) + ";UID=someone;PWD=secret";
        settings.database = "Db;PWD=other";
    });
    listener.Stop();
    EXPECT_EQ(listener.PreLogins(), 0);
    EXPECT_THAT(error.Text(), HasSubstr("database name holds \";\""));
}

TEST(SqlServerLogin, ValueThatFreeTdsWouldMisreadIsRefusedBeforeTheWire) {
    TdsListener listener;
    const Error error = RefusedOpen([&](ConnectionSettings& settings) {
        settings.server = Server(listener);
        settings.trusted = false;
        settings.userName = "someone";
        settings.password = "a};UID={sa";
        settings.database = "Hierarchy";
    });
    listener.Stop();
    EXPECT_EQ(listener.PreLogins(), 0);
    EXPECT_THAT(error.Text(), HasSubstr("\"Password\" holds a \"}\""));
    EXPECT_THAT(error.Text(), Not(HasSubstr("UID={sa")));
}

}  // namespace
}  // namespace levelizer::database
