// Runs against the test server that another session's lock or a silent server would hold up
// for good: each ends within its limit (set short through the environment) plus a margin, as
// FAILURE with exit status 1, with a message that says what held the run and for how long, and
// with the rows of the batches committed before kept whole.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "BackgroundProcess.h"
#include "database/Connection.h"
#include "database/servers/ServerRun.h"
#include "database/servers/StallingRelay.h"
#include "platform/Error.h"

namespace levelizer::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

constexpr int kRecords = 200000;
constexpr std::size_t kBatchRows = 1000;  // the rows of one batch sent to a server
const Switches kSwitches = {{"/i", "Src"}, {"/o", "Dst"},  {"/n", "True"},
                            {"/l", "3"},   {"/c", "Code"}, {"/p", "ParentCode"}};

bool IsPostgres() {
    return CurrentServer().Name() == "PostgreSQL";
}

// The server's port as a login names it.
int PortOf(const std::string& login) {
    const std::size_t at = login.find("Port=");
    return std::stoi(login.substr(at + 5));
}

// The login with the port replaced by `port`.
std::string LoginThrough(const std::string& login, int port) {
    const std::size_t at = login.find("Port=") + 5;
    return login.substr(0, at) + std::to_string(port) + login.substr(login.find(';', at));
}

class WaitLimit : public ::testing::Test {
protected:
    WaitLimit() : sql_(ServerConnection()) {
        sql_.Exec({"DROP TABLE IF EXISTS " + Q("Src"), "DROP TABLE IF EXISTS " + Q("Dst"),
                   "CREATE TABLE " + Q("Src") + " (" + Q("Code") + " VARCHAR(8), " +
                       Q("ParentCode") + " VARCHAR(8))",
                   CreateTable(OutputTable("Dst", {"Code", "ParentCode"}, "VARCHAR(8)",
                                           std::nullopt, std::nullopt, 3),
                               ServerDialect(), true)});
        std::string insert = "INSERT INTO " + Q("Src") + " VALUES ('N0', NULL)";
        for (int i = 1; i < kRecords; ++i)
            insert += ", ('N" + std::to_string(i) + "', 'N" + std::to_string((i - 1) / 4) + "')";
        sql_.Exec({insert});
    }

    static std::string Q(const char* name) { return CurrentServer().Quote(name); }

    e2e::ProcessStart Start(const std::string& login,
                            const std::map<std::string, std::string>& limits) {
        e2e::ProcessStart start =
            BinaryStart(folder_.Path(), kSwitches, ServerSource(login), CurrentServer().Database());
        for (const auto& [name, value] : limits) start.environment[name] = value;
        return start;
    }

    std::int64_t Count() {
        return std::stoll(*sql_.Rows("SELECT COUNT(*) FROM " + Q("Dst")).at(0).at(0));
    }

    // The rows are those of the first records, in order, and whole batches of them.
    void ExpectWholeBatchesFromTheStart() {
        const auto rows = sql_.Rows("SELECT " + Q("Code") + " FROM " + Q("Dst") + " ORDER BY Seq");
        EXPECT_LT(rows.size(), static_cast<std::size_t>(kRecords));
        EXPECT_EQ(rows.size() % kBatchRows, 0u) << rows.size() << " rows";
        for (std::size_t i = 0; i < rows.size(); ++i)
            ASSERT_EQ(rows[i].at(0), "N" + std::to_string(i)) << "row " << i;
    }

    std::string Status() { return e2e::ReadFileBytes(folder_ / "TRVL42.txt").value_or(""); }

    ServerSql sql_;
    e2e::TemporaryFolder folder_;
};

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// Another session takes a lock on the output table while the run writes: the next batch waits
// for the lock limit, then the run ends with whose lock it was, and the batches before stay.
TEST_F(WaitLimit, ALockTakenMidWayEndsTheRunAtTheLockLimit) {
    e2e::BackgroundProcess run(
        Start(CurrentServer().PasswordLogin(), {{"LEVELIZER_LOCK_TIMEOUT", "2"}}));
    const auto deadline = Clock::now() + 60s;
    while (run.Running() && Count() == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ServerSql holder = ServerConnection();
    std::string holderPid;
    if (IsPostgres()) {
        holderPid = *holder.Rows("SELECT pg_backend_pid()").at(0).at(0);
        holder.Exec({"BEGIN", "LOCK TABLE " + Q("Dst") + " IN ACCESS EXCLUSIVE MODE"});
    } else {
        holder.Exec({"LOCK TABLES " + Q("Dst") + " WRITE"});
    }
    const auto locked = Clock::now();
    ASSERT_TRUE(run.Running()) << "the run ended before the lock was taken";
    const e2e::ProcessOutcome outcome = run.Wait(60s);
    const auto waited = Clock::now() - locked;
    holder.Exec({IsPostgres() ? "ROLLBACK" : "UNLOCK TABLES"});

    EXPECT_TRUE(outcome.Exited(1)) << outcome.err;
    EXPECT_EQ(Status(), "FAILURE");
    EXPECT_LT(Seconds(waited), 2 + 8.0) << outcome.err;
    EXPECT_THAT(outcome.err, HasSubstr("holds a lock on the table 'Dst'; the run waited 2 s for it "
                                       "(LEVELIZER_LOCK_TIMEOUT). End or commit that session's "
                                       "transaction"));
    if (IsPostgres()) {
        EXPECT_THAT(outcome.err, HasSubstr("PostgreSQL session " + holderPid));
    }
    EXPECT_GT(Count(), 0);
    ExpectWholeBatchesFromTheStart();
}

// A lock limit that the connection sets itself wins over the program's.
TEST_F(WaitLimit, TheConnectionsOwnLockLimitWins) {
    const std::string own =
        IsPostgres()
            ? "ConnSettings={SET lock_timeout = 1000};"
            : "InitStmt={SET SESSION lock_wait_timeout = 1, innodb_lock_wait_timeout = 1};";
    ServerSql holder = ServerConnection();
    if (IsPostgres())
        holder.Exec({"BEGIN", "LOCK TABLE " + Q("Dst") + " IN ACCESS EXCLUSIVE MODE"});
    else
        holder.Exec({"LOCK TABLES " + Q("Dst") + " WRITE"});
    const auto start = Clock::now();
    const e2e::ProcessOutcome outcome = e2e::RunProcess(
        Start(CurrentServer().PasswordLogin() + own, {{"LEVELIZER_LOCK_TIMEOUT", "60"}}));
    const auto took = Clock::now() - start;
    holder.Exec({IsPostgres() ? "ROLLBACK" : "UNLOCK TABLES"});

    EXPECT_TRUE(outcome.Exited(1)) << outcome.err;
    EXPECT_LT(Seconds(took), 1 + 15.0) << outcome.err;
    EXPECT_THAT(outcome.err, HasSubstr("the run waited 1 s for it (the lock"));
    EXPECT_THAT(outcome.err, HasSubstr("the connection sets)"));
    EXPECT_EQ(Count(), 0);
}

// The server stops answering, through a relay that stops forwarding one way mid-run: the call
// that waits ends at its limit, the run as FAILURE naming what it was doing and the limit.
TEST_F(WaitLimit, AServerThatStopsAnsweringEndsTheRunAtTheLimit) {
    struct Case {
        const char* what;
        StallingRelay::Direction direction;
        std::size_t after;  // bytes that still go that way
        const char* limit;
        const char* phase;
    } cases[] = {
        {"answers stop while the source is read", StallingRelay::kToClient, 256 * 1024,
         "LEVELIZER_READ_TIMEOUT", "while reading 'Src'"},
        {"batches stop on their way to the server", StallingRelay::kToServer, 3 * 1024 * 1024,
         "LEVELIZER_WRITE_TIMEOUT", "while writing the batch of records "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sql_.Exec({"DELETE FROM " + Q("Dst")});
        const std::string login = CurrentServer().PasswordLogin();
        e2e::ProcessOutcome outcome;
        Clock::duration took{};
        {
            StallingRelay relay(PortOf(login));
            relay.StallAfter(c.direction, c.after);
            const auto start = Clock::now();
            outcome = e2e::RunProcess(Start(LoginThrough(login, relay.Port()),
                                            {{c.limit, "3"}, {"LEVELIZER_LOCK_TIMEOUT", "2"}}));
            took = Clock::now() - start;
            EXPECT_TRUE(relay.Stalled(c.direction)) << "the run went by before the stall";
        }  // the relay's end closes the server's side, which rolls back what was left open
        EXPECT_TRUE(outcome.Exited(1)) << outcome.err;
        EXPECT_EQ(Status(), "FAILURE");
        // The limit, the cancel's grace and a margin for the run's own work.
        EXPECT_LT(Seconds(took), 3 + 2 + 10.0) << outcome.err;
        EXPECT_THAT(outcome.err,
                    HasSubstr(std::string("the database gave no answer for 3 s ") + c.phase));
        EXPECT_THAT(outcome.err, HasSubstr(std::string("(the limit of ") + c.limit + ")"));
        ExpectWholeBatchesFromTheStart();
    }
}

// A server that never answers the login: the connection gives up at the login limit (here the
// connection's own 1 s; a run's is 20 s) and a little more, whether the driver keeps the limit
// itself (psqlODBC) or leaves the wait for the server's greeting to the watchdog (MariaDB's).
// In this one process the relay's sockets are shut down with the driver's.
TEST(WaitLimitLogin, ALoginThatGetsNoAnswerEndsAtTheLoginLimit) {
    const std::string login = CurrentServer().PasswordLogin();
    StallingRelay relay(PortOf(login));
    relay.StallAfter(StallingRelay::kToClient, 0);
    database::Connection connection;
    database::ConnectionSettings settings;
    settings.server = ServerSource(LoginThrough(login, relay.Port()));
    settings.loginSeconds = 1;
    const auto start = Clock::now();
    std::string failure;
    try {
        connection.Open(settings);
    } catch (const Error& error) {
        failure = error.Text();
    }
    const double took = Seconds(Clock::now() - start);
    EXPECT_FALSE(failure.empty()) << "the login went through a relay that forwards nothing back";
    EXPECT_LT(took, 1 + 2 + 2 + 3.0) << failure;
    if (!IsPostgres()) {
        EXPECT_THAT(failure, HasSubstr("the database gave no answer for 3 s while logging in (the "
                                       "login limit of 1 s and 2 s more)"));
    }
}

}  // namespace
}  // namespace levelizer::testing
