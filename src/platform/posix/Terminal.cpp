// The POSIX form of telling a terminal and its width.

#include "platform/Terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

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

bool TerminalShowsUtf8(std::FILE* stream) noexcept {
    if (!IsTerminal(stream)) return false;
    // The first of these that is set decides, as for the C library's own locale.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string_view locale(value);
        for (std::string_view utf8 : {"UTF-8", "utf-8", "UTF8", "utf8"})
            if (locale.find(utf8) != std::string_view::npos) return true;
        return false;
    }
    return false;
}

bool TakesLineEscapes(std::FILE* stream) noexcept {
    return IsTerminal(stream);
}

}  // namespace levelizer
