#pragma once

// The processes of a private database server for the tests: started as an unprivileged
// account when the tests run as root (PostgreSQL refuses root, MariaDB wants to be told),
// bound to the test process's life so that no server outlives a test program however it ends.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace levelizer::testing {

// The account the servers run as: "nobody" when the tests run as root, else the tests' own.
struct ServerAccount {
    uid_t uid;
    gid_t gid;
    bool switchUser;  // true when the servers run as another account than the tests
};
ServerAccount ServerAccountForTests();

// The login name of the account that runs the tests (what a socket or peer login presents).
std::string TestAccountName();

// A TCP port on 127.0.0.1 that nothing listens on at the moment of asking.
int FreeLoopbackPort();

// The first existing file among `candidates`, or nullopt.
std::optional<std::filesystem::path> FirstExisting(const std::vector<std::string>& candidates);

// Runs a program to its end, as the server account or (`asServer` false) as the tests' own, its
// output going to `log`; throws with the log's end when it fails.
void RunToEnd(const std::vector<std::string>& command, const std::filesystem::path& log,
              bool asServer = true);

// A server process owned by the test program: started as the server account with its output in
// a log file, killed with `deathSignal` by the kernel should the test program die first, and
// stopped with `stopSignal` (then waited for) when Stop is called or the object goes.
class ServerProcess {
public:
    ServerProcess(std::vector<std::string> command, std::filesystem::path log, int stopSignal,
                  int deathSignal);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running();
    // Waits until something accepts TCP connections on 127.0.0.1:port; throws with the log's
    // end when the process ends first or the time is up.
    void WaitForPort(int port, std::chrono::seconds timeout = std::chrono::seconds(60));
    // Stops the process with the stop signal (SIGKILL after `grace`) and waits for it.
    void Stop(std::chrono::seconds grace = std::chrono::seconds(20));
    // Ends it at once with `signal`, as a crash would, and waits for it.
    void Kill(int signal);

private:
    std::filesystem::path log_;
    int stopSignal_;
    pid_t pid_ = -1;
};

// The last lines of a log file, for error texts.
std::string LogTail(const std::filesystem::path& log);

// Makes a fresh folder under the system's temporary folder, owned by the server account.
std::filesystem::path MakeServerFolder(const std::string& prefix);

}  // namespace levelizer::testing
