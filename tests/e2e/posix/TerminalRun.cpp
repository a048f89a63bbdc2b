/*
 * Runs a program with its stderr and controlling terminal on a new pseudo-terminal and its stdout
 * on a pipe, and collects both until it ends or its time is up. RunOnTerminal prepares the
 * terminal, forks, and then loops: wait briefly, empty both descriptors through Drain, perhaps
 * type Ctrl-C, and look whether the child has ended. Reading and waiting share one thread, so both
 * descriptors must be non-blocking before the loop starts.
 */
#include "e2e/posix/TerminalRun.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "e2e/posix/ChildEnvironment.h"

namespace levelizer::e2e {

namespace {

// Reads what is there without waiting; false once the other side is gone for good.
bool Drain(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        return got < 0 && errno == EAGAIN;
    }
}

}  // namespace

TerminalOutcome RunOnTerminal(const ProcessStart& start, int columns,
                              const std::optional<std::string>& interruptOn) {
    // Built before the fork, so the child has little left to do before execve. No PATH search
    // takes place, and a relative program name is looked up from the working directory, since
    // chdir comes first.
    std::vector<std::string> argStrings{start.program};
    argStrings.insert(argStrings.end(), start.arguments.begin(), start.arguments.end());
    std::vector<char*> argv = Pointers(argStrings);
    std::vector<std::string> envStrings = MergedEnvironment(start.environment);
    std::vector<char*> envp = Pointers(envStrings);

    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    int screen = -1, program = -1;
    if (::openpty(&screen, &program, nullptr, nullptr, &size) != 0)
        throw std::runtime_error("no pseudo-terminal");
    termios mode{};
    ::tcgetattr(program, &mode);
    // Only output processing is turned off; the input side keeps turning a typed Ctrl-C into
    // SIGINT.
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(program, TCSANOW, &mode);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");

    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    // setsid comes first: only a session leader without a controlling terminal can take one with
    // TIOCSCTTY.
    if (child == 0) {
        ::setsid();
        ::ioctl(program, TIOCSCTTY, 0);
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::dup2(out[1], 1);
        ::dup2(program, 2);
        ::close(screen);
        // A failed chdir shows up as exit code 126, a failed execve as 127.
        if (!start.workingDirectory.empty() && ::chdir(start.workingDirectory.c_str()) != 0)
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(program);
    ::close(out[1]);
    ::fcntl(screen, F_SETFL, O_NONBLOCK);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);

    TerminalOutcome outcome;
    bool interrupted = false;
    const auto deadline = std::chrono::steady_clock::now() + start.timeout;
    int status = 0;
    for (;;) {
        // The 20 ms limit lets a silent child's end and the deadline still be noticed.
        pollfd ready[2] = {{screen, POLLIN, 0}, {out[0], POLLIN, 0}};
        ::poll(ready, 2, 20);
        Drain(screen, outcome.screen);
        Drain(out[0], outcome.out);
        // The whole text so far is searched, so a match split over two reads is found; a failed
        // write is tried again next round.
        if (interruptOn && !interrupted && outcome.screen.find(*interruptOn) != std::string::npos) {
            // Typed on the terminal: the line discipline sends SIGINT to the process.
            const char ctrlC = '\x03';
            interrupted = ::write(screen, &ctrlC, 1) == 1;
        }
        if (::waitpid(child, &status, WNOHANG) == child) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            outcome.timedOut = true;
            break;
        }
    }
    // Picks up what the child wrote between the last round and its end.
    Drain(screen, outcome.screen);
    Drain(out[0], outcome.out);
    ::close(screen);
    ::close(out[0]);
    // Exit status 3 gives exitCode 3 and signal 0; a timeout's SIGKILL leaves exitCode at -1 and
    // sets signal.
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

}  // namespace levelizer::e2e
