// A private MariaDB: mariadb-install-db makes the system tables in a temporary folder (as
// "nobody" when the tests run as root), and mariadbd runs as a child of the test program,
// listening on 127.0.0.1 at a free port and on a socket in that folder. The account that runs
// the tests logs in over the socket without a password (unix_socket); the user "levelizer"
// logs in over TCP with one.

#include <signal.h>

#include <string>

#include "database/servers/PrivateServer.h"
#include "database/servers/ServerProcess.h"

namespace levelizer::testing {

namespace {

constexpr const char* kUser = "levelizer";
constexpr const char* kDatabase = "levelizer_test";

class MariadbServer : public PrivateServer {
public:
    MariadbServer() : PrivateServer("levelizer-mariadb") {}

    std::string Name() const override { return "MariaDB"; }
    bool Installed() const override {
        return FirstExisting({"/usr/sbin/mariadbd"}) &&
               FirstExisting({"/usr/bin/mariadb-install-db"});
    }
    std::string Packages() const override { return "mariadb-server odbc-mariadb"; }

    std::string Driver() const override { return "MariaDB Unicode"; }
    std::string PasswordLogin() const override { return Login(Password()); }
    std::string WrongPasswordLogin() const override { return Login(Password() + "x"); }
    std::string SocketLogin() const override {
        return "Driver={" + Driver() + "};Socket=" + Socket() + ";";
    }
    std::string DsnEntry() const override {
        return "Driver=" + Driver() + "\nServer=127.0.0.1\nPort=" + std::to_string(Port()) +
               "\nUser=" + kUser + "\nPassword=" + Password() + "\nDatabase=" + kDatabase + "\n";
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

protected:
    void Initialise() override {
        RunToEnd({"/usr/bin/mariadb-install-db", "--no-defaults",
                  "--datadir=" + (Folder() / "data").string(),
                  "--auth-root-authentication-method=socket",
                  "--auth-root-socket-user=" + TestAccountName(), "--skip-test-db"},
                 Folder() / "install.log");
    }
    ServerLaunch Launch() const override {
        return {
            {"/usr/sbin/mariadbd", "--no-defaults", "--datadir=" + (Folder() / "data").string(),
             "--socket=" + Socket(), "--port=" + std::to_string(Port()), "--bind-address=127.0.0.1",
             "--skip-name-resolve", "--innodb-flush-log-at-trx-commit=0", "--innodb-doublewrite=0",
             "--skip-log-bin", "--pid-file=" + (Folder() / "mariadbd.pid").string(),
             "--log-error=" + (Folder() / "server.log").string()},
            Folder() / "server.out",
            SIGTERM,
            SIGKILL};
    }
    std::string ReadyLogin() const override { return SocketLogin(); }
    void MakeDatabase() override {
        // utf8mb4, as Debian's server configuration sets it: the server's own default (latin1)
        // cannot hold every character the tests write.
        Client("CREATE DATABASE " + std::string(kDatabase) +
               " CHARACTER SET utf8mb4; CREATE USER '" + kUser + "'@'127.0.0.1' IDENTIFIED BY '" +
               Password() + "'; GRANT ALL ON *.* TO '" + kUser + "'@'127.0.0.1';");
    }

private:
    std::string Socket() const { return (Folder() / "sock").string(); }
    std::string Login(const std::string& password) const {
        return "Driver={" + Driver() + "};Server=127.0.0.1;Port=" + std::to_string(Port()) +
               ";UID=" + kUser + ";PWD=" + password + ";";
    }

    // Runs statements as the account that runs the tests, over the socket.
    void Client(const std::string& sql) const {
        RunToEnd({"/usr/bin/mariadb", "--no-defaults", "--socket=" + Socket(),
                  "--user=" + TestAccountName(), "-e", sql},
                 Folder() / "setup.log", false);
    }
};

}  // namespace

std::unique_ptr<TestServer> MakeMariadbServer() {
    return std::make_unique<MariadbServer>();
}

}  // namespace levelizer::testing
