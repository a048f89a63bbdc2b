// The POSIX form of telling a terminal and its width.

#include "platform/Terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace levelizer {

bool IsTerminal(std::FILE* stream) noexcept {
    const int fd = stream ? ::fileno(stream) : -1;
    return fd >= 0 && ::isatty(fd) != 0;
}

std::optional<int> TerminalColumns(std::FILE* stream) noexcept {
    if (!IsTerminal(stream)) return std::nullopt;
    winsize size{};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
    return static_cast<int>(size.ws_col);
}

bool TakesLineEscapes(std::FILE* stream) noexcept {
    return IsTerminal(stream);
}

}  // namespace levelizer
