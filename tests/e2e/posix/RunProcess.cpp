// Starting a process the POSIX way: fork, the pipes put in place, exec.

#include "e2e/RunProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "e2e/posix/ChildEnvironment.h"

namespace levelizer::e2e {

namespace {

// Both ends close on exec, so a child never holds another run's pipe open.
struct Pipe {
    // -1 marks a closed end; the closing methods set it, so a second call or the destructor cannot
    // close a descriptor number that has been reused since.
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    void CloseRead() {
        if (read >= 0) ::close(read);
        read = -1;
    }
    void CloseWrite() {
        if (write >= 0) ::close(write);
        write = -1;
    }
};

}  // namespace

// The child reports a failed start through a pipe of its own, which becomes an exception here.
// After a good start one poll loop feeds the input and collects both outputs, so neither side can
// block the other on a full pipe.
ProcessOutcome RunProcess(const ProcessStart& start) {
    // Everything the child needs is prepared before fork: after it only async-signal-safe
    // calls are made.
    std::vector<std::string> argStrings{start.program};
    argStrings.insert(argStrings.end(), start.arguments.begin(), start.arguments.end());
    std::vector<char*> argv = Pointers(argStrings);
    std::vector<std::string> envStrings = MergedEnvironment(start.environment);
    std::vector<char*> envp = Pointers(envStrings);

    // A successful exec closes execFailure's write end, so the parent reads end of file; a failed
    // one sends its errno first.
    Pipe in, out, err, execFailure;
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int code = 0;
        // dup2 copies do not inherit close-on-exec, so just these three survive into the program.
        if (dup2(in.read, 0) < 0 || dup2(out.write, 1) < 0 || dup2(err.write, 2) < 0)
            code = errno;
        else if (!start.workingDirectory.empty() && chdir(start.workingDirectory.c_str()) != 0)
            code = errno;
        else {
            // An ignored signal stays ignored across exec, and an earlier call with input has left
            // SIGPIPE ignored in this process.
            signal(SIGPIPE, SIG_DFL);
            execve(start.program.c_str(), argv.data(), envp.data());
            code = errno;
        }
        ssize_t ignored = ::write(execFailure.write, &code, sizeof code);
        (void)ignored;
        _exit(127);
    }
    // The parent must give up its copies of the child's ends, or the reads below would never see
    // end of file.
    in.CloseRead();
    out.CloseWrite();
    err.CloseWrite();
    execFailure.CloseWrite();

    int childErrno = 0;
    ssize_t got;
    do {
        got = ::read(execFailure.read, &childErrno, sizeof childErrno);
    } while (got < 0 && errno == EINTR);
    if (got == sizeof childErrno) {
        // The failed child is reaped before the throw so that no zombie remains.
        waitpid(pid, nullptr, 0);
        throw std::runtime_error("cannot start " + start.program + ": " +
                                 std::strerror(childErrno));
    }

    ProcessOutcome outcome;
    std::size_t inputDone = 0;
    // A child that exits before reading its input must not take the test program with it.
    if (!start.input.empty()) signal(SIGPIPE, SIG_IGN);
    // Without input the child sees end of file at once. Otherwise the pipe is made non-blocking: a
    // large input would fill it and stop this loop from reading the output the child may be stuck
    // on.
    if (start.input.empty())
        in.CloseWrite();
    else
        fcntl(in.write, F_SETFL, O_NONBLOCK);

    const auto deadline = std::chrono::steady_clock::now() + start.timeout;
    char buffer[65536];
    // The loop runs until both outputs are closed, which is not the same as the child's exit: a
    // process it started may still hold them.
    while (out.read >= 0 || err.read >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            outcome.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd fds[3];
        nfds_t count = 0;
        Pipe* sources[3];
        // Closed pipes are skipped, so fds and sources stay packed and share one index.
        for (Pipe* p : {&out, &err}) {
            if (p->read < 0) continue;
            fds[count] = {p->read, POLLIN, 0};
            sources[count++] = p;
        }
        if (in.write >= 0) {
            fds[count] = {in.write, POLLOUT, 0};
            sources[count++] = &in;
        }
        // When the time runs out poll returns 0, no entry is looked at, and the next pass ends the
        // run.
        int ready = poll(fds, count, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) break;
        for (nfds_t i = 0; i < count && ready > 0; ++i) {
            if (fds[i].revents == 0) continue;
            Pipe* p = sources[i];
            if (p == &in) {
                // A child that stops reading makes the write fail with EPIPE (SIGPIPE is
                // ignored here); its input then simply ends.
                ssize_t n = ::write(in.write, start.input.data() + inputDone,
                                    start.input.size() - inputDone);
                // A write may take only part of the input; the next one goes on from inputDone.
                if (n > 0) inputDone += static_cast<std::size_t>(n);
                if (n < 0 && errno != EAGAIN && errno != EINTR) in.CloseWrite();
                // Closing the pipe after the last byte is what tells the child that its input is
                // complete.
                if (inputDone == start.input.size()) in.CloseWrite();
                continue;
            }
            ssize_t n = ::read(p->read, buffer, sizeof buffer);
            if (n > 0)
                (p == &out ? outcome.out : outcome.err).append(buffer, n);
            else if (n == 0 || (errno != EINTR && errno != EAGAIN))
                p->CloseRead();
        }
    }

    int status = 0;
    // A signal may interrupt the wait, which is then repeated so that status is filled in before
    // it is decoded.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

}  // namespace levelizer::e2e
