// A private PostgreSQL: initdb makes a cluster in a temporary folder (as "nobody" when the tests
// run as root, which PostgreSQL refuses), and the postmaster runs as a child of the test
// program, listening on 127.0.0.1 at a free port and on a socket in that folder. Password
// logins go over TCP (scram-sha-256); the socket takes peer logins, as which the account that
// runs the tests has a role of its own.

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "database/servers/PrivateServer.h"
#include "database/servers/ServerProcess.h"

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

class PostgresServer : public PrivateServer {
public:
    PostgresServer() : PrivateServer("levelizer-postgresql") {}

    std::string Name() const override { return "PostgreSQL"; }
    bool Installed() const override { return PostgresBin().has_value(); }
    std::string Packages() const override { return "postgresql odbc-postgresql"; }

    std::string Driver() const override { return "PostgreSQL Unicode"; }
    std::string PasswordLogin() const override { return Login(Password()); }
    std::string WrongPasswordLogin() const override { return Login(Password() + "x"); }
    std::string SocketLogin() const override {
        return "Driver={" + Driver() + "};Server=" + (Folder() / "sock").string() +
               ";Port=" + std::to_string(Port()) + ";";
    }
    std::string DsnEntry() const override {
        return "Driver=" + Driver() + "\nServername=127.0.0.1\nPort=" + std::to_string(Port()) +
               "\nUsername=" + kAdmin + "\nPassword=" + Password() + "\nDatabase=" + kDatabase +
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

protected:
    void Initialise() override {
        bin_ = *PostgresBin();
        {
            std::ofstream out(Folder() / "password");
            out << Password() << "\n";
        }
        std::filesystem::permissions(
            Folder() / "password",
            std::filesystem::perms::owner_read | std::filesystem::perms::others_read);
        RunToEnd({(bin_ / "initdb").string(), "-D", (Folder() / "data").string(), "-U", kAdmin,
                  "--pwfile=" + (Folder() / "password").string(), "--auth-host=scram-sha-256",
                  "--auth-local=peer", "--no-sync", "-E", "UTF8", "--locale=C"},
                 Folder() / "initdb.log");
        RunToEnd({"/bin/mkdir", (Folder() / "sock").string()}, Folder() / "initdb.log");
    }
    // SIGQUIT is the immediate shutdown: the postmaster takes its backends down at once, with no
    // checkpoint, as a crash would.
    ServerLaunch Launch() const override {
        return {{(bin_ / "postgres").string(), "-D", (Folder() / "data").string(), "-p",
                 std::to_string(Port()), "-k", (Folder() / "sock").string(), "-c",
                 "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c", "synchronous_commit=off",
                 "-c", "full_page_writes=off"},
                Folder() / "server.log",
                SIGINT,
                SIGQUIT};
    }
    std::string ReadyLogin() const override { return PasswordLogin() + "Database=postgres;"; }
    void MakeDatabase() override {
        Psql("postgres", "CREATE DATABASE " + std::string(kDatabase));
        const std::string account = TestAccountName();
        if (account != kAdmin)
            Psql("postgres", "CREATE ROLE " + Quote(account) + " LOGIN SUPERUSER");
    }

private:
    std::string Login(const std::string& password) const {
        return "Driver={" + Driver() + "};Server=127.0.0.1;Port=" + std::to_string(Port()) +
               ";UID=" + kAdmin + ";PWD=" + password + ";";
    }

    void Psql(const std::string& database, const std::string& sql) const {
        RunToEnd({(bin_ / "psql").string(), "-v", "ON_ERROR_STOP=1", "-q", "-c", sql,
                  "postgresql://" + std::string(kAdmin) + ":" + Password() +
                      "@127.0.0.1:" + std::to_string(Port()) + "/" + database},
                 Folder() / "setup.log");
    }

    // The server's programs, as found when the data folder was made.
    std::filesystem::path bin_;
};

}  // namespace

std::unique_ptr<TestServer> MakePostgresServer() {
    return std::make_unique<PostgresServer>();
}

}  // namespace levelizer::testing
