#pragma once

// A real pseudo-terminal for tests of what a person at a terminal sees: the program side as a
// stream, the screen side read back as the bytes the terminal got.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace levelizer::testing {

class PseudoTerminal {
public:
    explicit PseudoTerminal(int columns = 80) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = static_cast<unsigned short>(columns);
        if (openpty(&screen_, &program_, nullptr, nullptr, &size) != 0)
            throw std::runtime_error("no pseudo-terminal");
        // The bytes as written: no LF turned into CR LF on the way.
        termios mode{};
        tcgetattr(program_, &mode);
        mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        tcsetattr(program_, TCSANOW, &mode);
        stream_ = fdopen(dup(program_), "w");
        if (!stream_) throw std::runtime_error("no stream on the pseudo-terminal");
    }
    ~PseudoTerminal() {
        std::fclose(stream_);
        close(program_);
        close(screen_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    std::FILE* Stream() const { return stream_; }
    int ProgramSide() const { return program_; }

    void Resize(int columns) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = static_cast<unsigned short>(columns);
        ioctl(screen_, TIOCSWINSZ, &size);
    }

    // Everything the terminal has been sent so far; waits a little for bytes on their way.
    std::string Screen() {
        std::string bytes;
        char buffer[4096];
        pollfd ready{screen_, POLLIN, 0};
        while (poll(&ready, 1, 100) > 0 && (ready.revents & POLLIN)) {
            const ssize_t got = read(screen_, buffer, sizeof buffer);
            if (got <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        return bytes;
    }

private:
    int screen_ = -1;
    int program_ = -1;
    std::FILE* stream_ = nullptr;
};

}  // namespace levelizer::testing
