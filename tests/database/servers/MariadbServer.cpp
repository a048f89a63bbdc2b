// A private MariaDB: mariadb-install-db makes the system tables in a temporary folder (as
// "nobody" when the tests run as root), and mariadbd runs as a child of the test program,
// listening on 127.0.0.1 at a free port and on a socket in that folder. The account that runs
// the tests logs in over the socket without a password (unix_socket); the user "levelizer"
// logs in over TCP with one.

#include <signal.h>
#include <unistd.h>

#include <stdexcept>

#include "database/servers/ServerProcess.h"
#include "database/servers/ServerSql.h"
#include "database/servers/TestServer.h"

namespace levelizer::testing {

namespace {

constexpr const char* kUser = "levelizer";
constexpr const char* kDatabase = "levelizer_test";

class MariadbServer : public TestServer {
public:
    std::string Name() const override { return "MariaDB"; }
    bool Installed() const override {
        return FirstExisting({"/usr/sbin/mariadbd"}) &&
               FirstExisting({"/usr/bin/mariadb-install-db"});
    }
    std::string Packages() const override { return "mariadb-server odbc-mariadb"; }

    void Start() override {
        if (!Installed()) throw std::runtime_error("MariaDB is not installed");
        if (folder_.empty()) Initialise();
        port_ = FreeLoopbackPort();
        server_ = std::make_unique<ServerProcess>(
            std::vector<std::string>{
                "/usr/sbin/mariadbd", "--no-defaults", "--datadir=" + (folder_ / "data").string(),
                "--socket=" + Socket(), "--port=" + std::to_string(port_),
                "--bind-address=127.0.0.1", "--skip-name-resolve",
                "--innodb-flush-log-at-trx-commit=0", "--innodb-doublewrite=0", "--skip-log-bin",
                "--pid-file=" + (folder_ / "mariadbd.pid").string(),
                "--log-error=" + (folder_ / "server.log").string()},
            folder_ / "server.out", SIGTERM, SIGKILL);
        server_->WaitForPort(port_);
        WaitForLogin(SocketLogin());
        if (!databaseMade_) {
            Client("CREATE DATABASE " + std::string(kDatabase) + "; CREATE USER '" + kUser +
                   "'@'127.0.0.1' IDENTIFIED BY '" + password_ + "'; GRANT ALL ON *.* TO '" +
                   kUser + "'@'127.0.0.1';");
            databaseMade_ = true;
        }
    }

    void Stop() override {
        if (server_) server_->Stop();
        server_.reset();
    }
    void Crash() override {
        if (server_) server_->Kill(SIGKILL);
        server_.reset();
    }

    ~MariadbServer() override {
        Stop();
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }

    std::string Driver() const override { return "MariaDB Unicode"; }
    std::string PasswordLogin() const override { return Login(password_); }
    std::string WrongPasswordLogin() const override { return Login(password_ + "x"); }
    std::string SocketLogin() const override {
        return "Driver={" + Driver() + "};Socket=" + Socket() + ";";
    }
    std::string DsnEntry() const override {
        return "Driver=" + Driver() + "\nServer=127.0.0.1\nPort=" + std::to_string(port_) +
               "\nUser=" + kUser + "\nPassword=" + password_ + "\nDatabase=" + kDatabase + "\n";
    }
    std::string Database() const override { return kDatabase; }
    std::string Schema() const override { return kDatabase; }

    std::string Quote(std::string_view name) const override {
        std::string quoted = "`";
        for (char c : name) {
            if (c == '`') quoted += '`';
            quoted += c;
        }
        return quoted + "`";
    }
    std::string SequenceColumn() const override { return "Seq INT AUTO_INCREMENT PRIMARY KEY"; }

private:
    std::string Socket() const { return (folder_ / "sock").string(); }
    std::string Login(const std::string& password) const {
        return "Driver={" + Driver() + "};Server=127.0.0.1;Port=" + std::to_string(port_) +
               ";UID=" + kUser + ";PWD=" + password + ";";
    }

    void Initialise() {
        folder_ = MakeServerFolder("levelizer-mariadb");
        password_ = "pw" + std::to_string(getpid());
        RunToEnd(
            {"/usr/bin/mariadb-install-db", "--no-defaults",
             "--datadir=" + (folder_ / "data").string(), "--auth-root-authentication-method=socket",
             "--auth-root-socket-user=" + TestAccountName(), "--skip-test-db"},
            folder_ / "install.log");
    }

    // Runs statements as the account that runs the tests, over the socket.
    void Client(const std::string& sql) const {
        RunToEnd({"/usr/bin/mariadb", "--no-defaults", "--socket=" + Socket(),
                  "--user=" + TestAccountName(), "-e", sql},
                 folder_ / "setup.log", false);
    }

    std::filesystem::path folder_;
    std::string password_;
    int port_ = 0;
    bool databaseMade_ = false;
    std::unique_ptr<ServerProcess> server_;
};

}  // namespace

std::unique_ptr<TestServer> MakeMariadbServer() {
    return std::make_unique<MariadbServer>();
}

}  // namespace levelizer::testing
