// A private PostgreSQL: initdb makes a cluster in a temporary folder (as "nobody" when the tests
// run as root, which PostgreSQL refuses), and the postmaster runs as a child of the test
// program, listening on 127.0.0.1 at a free port and on a socket in that folder. Password
// logins go over TCP (scram-sha-256); the socket takes peer logins, as which the account that
// runs the tests has a role of its own.

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "database/servers/ServerProcess.h"
#include "database/servers/ServerSql.h"
#include "database/servers/TestServer.h"

namespace levelizer::testing {

namespace {

constexpr const char* kAdmin = "levelizer";
constexpr const char* kDatabase = "levelizer_test";

// The newest installed server's programs (Debian keeps each major version in its own folder).
std::optional<std::filesystem::path> PostgresBin() {
    std::error_code error;
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error))
        if (std::filesystem::exists(entry.path() / "bin" / "postgres", error))
            found.push_back(entry.path() / "bin");
    if (found.empty()) return std::nullopt;
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::stoi(a.parent_path().filename().string()) <
               std::stoi(b.parent_path().filename().string());
    });
    return found.back();
}

class PostgresServer : public TestServer {
public:
    std::string Name() const override { return "PostgreSQL"; }
    bool Installed() const override { return PostgresBin().has_value(); }
    std::string Packages() const override { return "postgresql odbc-postgresql"; }

    void Start() override {
        const auto bin = PostgresBin();
        if (!bin) throw std::runtime_error("PostgreSQL is not installed");
        if (folder_.empty()) Initialise(*bin);
        port_ = FreeLoopbackPort();
        server_ = std::make_unique<ServerProcess>(
            std::vector<std::string>{(*bin / "postgres").string(), "-D",
                                     (folder_ / "data").string(), "-p", std::to_string(port_), "-k",
                                     (folder_ / "sock").string(), "-c",
                                     "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c",
                                     "synchronous_commit=off", "-c", "full_page_writes=off"},
            folder_ / "server.log", SIGINT, SIGQUIT);
        server_->WaitForPort(port_);
        WaitForLogin(PasswordLogin() + "Database=postgres;");
        if (!databaseMade_) {
            Psql(*bin, "postgres", "CREATE DATABASE " + std::string(kDatabase));
            const std::string account = TestAccountName();
            if (account != kAdmin)
                Psql(*bin, "postgres", "CREATE ROLE " + Quote(account) + " LOGIN SUPERUSER");
            databaseMade_ = true;
        }
    }

    void Stop() override {
        if (server_) server_->Stop();
        server_.reset();
    }
    void Crash() override {
        // Immediate shutdown: the postmaster takes its backends down at once, no checkpoint.
        if (server_) server_->Kill(SIGQUIT);
        server_.reset();
    }

    ~PostgresServer() override {
        Stop();
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }

    std::string Driver() const override { return "PostgreSQL Unicode"; }
    std::string PasswordLogin() const override { return Login(password_); }
    std::string WrongPasswordLogin() const override { return Login(password_ + "x"); }
    std::string SocketLogin() const override {
        return "Driver={" + Driver() + "};Server=" + (folder_ / "sock").string() +
               ";Port=" + std::to_string(port_) + ";";
    }
    std::string DsnEntry() const override {
        return "Driver=" + Driver() + "\nServername=127.0.0.1\nPort=" + std::to_string(port_) +
               "\nUsername=" + kAdmin + "\nPassword=" + password_ + "\nDatabase=" + kDatabase +
               "\n";
    }
    std::string Database() const override { return kDatabase; }
    std::string Schema() const override { return "public"; }

    std::string Quote(std::string_view name) const override {
        std::string quoted = "\"";
        for (char c : name) {
            if (c == '"') quoted += '"';
            quoted += c;
        }
        return quoted + "\"";
    }
    std::string SequenceColumn() const override { return "Seq SERIAL PRIMARY KEY"; }

private:
    std::string Login(const std::string& password) const {
        return "Driver={" + Driver() + "};Server=127.0.0.1;Port=" + std::to_string(port_) +
               ";UID=" + kAdmin + ";PWD=" + password + ";";
    }

    void Initialise(const std::filesystem::path& bin) {
        folder_ = MakeServerFolder("levelizer-postgresql");
        password_ = "pw" + std::to_string(getpid());
        {
            std::ofstream out(folder_ / "password");
            out << password_ << "\n";
        }
        std::filesystem::permissions(folder_ / "password", std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::others_read);
        RunToEnd({(bin / "initdb").string(), "-D", (folder_ / "data").string(), "-U", kAdmin,
                  "--pwfile=" + (folder_ / "password").string(), "--auth-host=scram-sha-256",
                  "--auth-local=peer", "--no-sync", "-E", "UTF8", "--locale=C"},
                 folder_ / "initdb.log");
        RunToEnd({"/bin/mkdir", (folder_ / "sock").string()}, folder_ / "initdb.log");
    }

    void Psql(const std::filesystem::path& bin, const std::string& database,
              const std::string& sql) const {
        RunToEnd({(bin / "psql").string(), "-v", "ON_ERROR_STOP=1", "-q", "-c", sql,
                  "postgresql://" + std::string(kAdmin) + ":" + password_ +
                      "@127.0.0.1:" + std::to_string(port_) + "/" + database},
                 folder_ / "setup.log");
    }

    std::filesystem::path folder_;
    std::string password_;
    int port_ = 0;
    bool databaseMade_ = false;
    std::unique_ptr<ServerProcess> server_;
};

}  // namespace

std::unique_ptr<TestServer> MakePostgresServer() {
    return std::make_unique<PostgresServer>();
}

}  // namespace levelizer::testing
