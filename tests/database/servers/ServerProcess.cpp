/*
 * Starts, watches and ends the child processes behind a private test server, and finds the
 * account, folder and port they use. RunToEnd and ServerProcess both start their child through
 * Spawn; the first polls until the program ends and throws on failure, the second keeps the pid
 * for a server that goes on running. In ServerProcess, pid_ is the shared state: Running reaps an
 * ended child and sets it to -1, and Stop, Kill and WaitForPort rely on that. Failures come out as
 * exceptions, several with the end of the child's log in their text.
 */
#include "database/servers/ServerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace levelizer::testing {

namespace {

// The pointers lead into the strings of `command`, which must stay alive and unchanged until execv
// has run. execv finds the end of the list by the closing null.
std::vector<char*> Argv(std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (auto& part : command) argv.push_back(part.data());
    argv.push_back(nullptr);
    return argv;
}

// Starts `command` as the server account with stdout and stderr appended to `log`. The kernel
// sends `deathSignal` to it when the test program ends, whatever way; it is set after the
// account switch, which would clear it.
pid_t Spawn(std::vector<std::string> command, const std::filesystem::path& log, int deathSignal,
            bool asServer = true) {
    // Looked up before the fork, so that a missing account throws in the test program and not in
    // the child.
    ServerAccount account = ServerAccountForTests();
    if (!asServer) account.switchUser = false;
    const pid_t parent = getpid();
    std::vector<char*> argv = Argv(command);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid > 0) return pid;

    // Opened before the account switch, so the log needs to be writable for the tests' account
    // only. Appending lets several programs share one log, as initdb and mkdir do.
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // _exit leaves the child without running the exit handlers or flushing the output buffers it
    // copied from the test program.
    if (out < 0 || in < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    if (chdir("/") != 0) _exit(126);
    // The groups go first: after setuid the process would no longer have the right to change them.
    if (account.switchUser &&
        (setgroups(0, nullptr) != 0 || setgid(account.gid) != 0 || setuid(account.uid) != 0))
        _exit(126);
    // If the test program died between fork and prctl, no signal would ever come; a changed parent
    // pid shows that case.
    if (prctl(PR_SET_PDEATHSIG, deathSignal) != 0 || getppid() != parent) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
}

bool Accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

}  // namespace

ServerAccount ServerAccountForTests() {
    if (geteuid() != 0) return {geteuid(), getegid(), false};
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) throw std::runtime_error("the tests run as root, but there is no account nobody");
    return {nobody->pw_uid, nobody->pw_gid, true};
}

std::string TestAccountName() {
    const passwd* entry = getpwuid(geteuid());
    if (!entry) throw std::runtime_error("the account that runs the tests has no name");
    return entry->pw_name;
}

// Binding to port 0 lets the kernel choose, and getsockname reads its choice back. The port is
// released on return, so another program can take it before the server binds it.
int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free TCP port on 127.0.0.1");
    close(fd);
    return ntohs(address.sin_port);
}

std::optional<std::filesystem::path> FirstExisting(const std::vector<std::string>& candidates) {
    std::error_code error;
    for (const auto& candidate : candidates)
        if (std::filesystem::exists(candidate, error)) return candidate;
    return std::nullopt;
}

std::string LogTail(const std::filesystem::path& log) {
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string tail;
    // With 20 lines the loop starts at index 5 and keeps the last 15; with 15 or fewer it starts
    // at 0.
    for (std::size_t i = lines.size() > 15 ? lines.size() - 15 : 0; i < lines.size(); ++i)
        tail += "\n    " + lines[i];
    return tail;
}

void RunToEnd(const std::vector<std::string>& command, const std::filesystem::path& log,
              bool asServer) {
    const pid_t pid = Spawn(command, log, SIGKILL, asServer);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child, which would otherwise stay as a zombie.
            waitpid(pid, &status, 0);
            throw std::runtime_error(command[0] + " did not end in time:" + LogTail(log));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Spawn's own exit codes, 126 for a failed set-up and 127 for a failed execv, end up here too,
    // as does death by a signal.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(command[0] + " failed:" + LogTail(log));
}

ServerProcess::ServerProcess(std::vector<std::string> command, std::filesystem::path log,
                             int stopSignal, int deathSignal)
    : log_(std::move(log)), stopSignal_(stopSignal) {
    // Uses log_, since `log` has been moved from by now.
    pid_ = Spawn(std::move(command), log_, deathSignal);
}

ServerProcess::~ServerProcess() {
    try {
        Stop();
    } catch (...) {
        // The process is gone or killed either way.
    }
}

bool ServerProcess::Running() {
    if (pid_ < 0) return false;
    int status = 0;
    // Once reaped, the pid may be given to another process, so it is forgotten here and no later
    // signal can reach a stranger.
    if (waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
    return pid_ >= 0;
}

void ServerProcess::WaitForPort(int port, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!Accepts(port)) {
        // Checked after each refused connection, so a server that dies early is reported at once
        // and not after the whole timeout.
        if (!Running())
            throw std::runtime_error("the server ended while starting:" + LogTail(log_));
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the server did not accept connections in time:" +
                                     LogTail(log_));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void ServerProcess::Stop(std::chrono::seconds grace) {
    if (!Running()) return;
    kill(pid_, stopSignal_);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (Running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            Kill(SIGKILL);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The wait has no time limit, so `signal` must be one that ends the process.
void ServerProcess::Kill(int signal) {
    if (!Running()) return;
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::filesystem::path MakeServerFolder(const std::string& prefix) {
    // mkdtemp replaces the X's in place, which turns `pattern` into the path returned. The folder
    // is open to its owner only, so without the chown a server under another account could not
    // enter it.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    const ServerAccount account = ServerAccountForTests();
    if (account.switchUser && chown(pattern.c_str(), account.uid, account.gid) != 0)
        throw std::runtime_error("cannot hand " + pattern + " to the server account");
    return pattern;
}

}  // namespace levelizer::testing
