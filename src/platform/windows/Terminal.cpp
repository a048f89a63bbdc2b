// The Windows form of telling a console and its width.

#include "platform/Terminal.h"

#include <io.h>
#include <windows.h>

namespace levelizer {

namespace {

HANDLE ConsoleHandleOf(std::FILE* stream) noexcept {
    const int fd = stream ? _fileno(stream) : -1;
    // msvcrt answers nonzero (64) for any character device, the null device included: only a
    // handle whose console mode can be read is a console.
    if (fd < 0 || _isatty(fd) == 0) return nullptr;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return nullptr;
    return handle;
}

}  // namespace

bool IsTerminal(std::FILE* stream) noexcept {
    return ConsoleHandleOf(stream) != nullptr;
}

std::optional<int> TerminalColumns(std::FILE* stream) noexcept {
    const HANDLE console = ConsoleHandleOf(stream);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!console || !GetConsoleScreenBufferInfo(console, &info)) return std::nullopt;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (columns <= 0) return std::nullopt;
    return columns;
}

bool TerminalShowsUtf8(std::FILE* stream) noexcept {
    return ConsoleHandleOf(stream) != nullptr && GetConsoleOutputCP() == CP_UTF8;
}

bool TakesLineEscapes(std::FILE* /*stream*/) noexcept {
    // Consoles differ in whether they act on escape sequences, even once asked (wine's takes
    // the mode and still prints them); a line written over with blanks looks alike on all.
    return false;
}

}  // namespace levelizer
