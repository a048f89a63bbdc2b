#pragma once

#include <cstdio>
#include <optional>

namespace levelizer {

// Whether `stream` is a terminal a person reads: a terminal or pseudo-terminal here, a console
// on Windows. The C libraries promise only a nonzero answer for a terminal (Windows' reports
// 64), so nothing compares it with 1; every test for a terminal in the program asks here.
bool IsTerminal(std::FILE* stream) noexcept;

// How many columns the terminal behind `stream` shows now, or nullopt where it cannot be told
// (no terminal, or one that does not say). Asked anew each time, so a resized window is seen
// at the next line drawn.
std::optional<int> TerminalColumns(std::FILE* stream) noexcept;

// Whether the terminal behind `stream` shows UTF-8 (block characters and the like): as the
// locale's character set says here, as the console's output code page says on Windows.
bool TerminalShowsUtf8(std::FILE* stream) noexcept;

// Whether the terminal behind `stream` acts on the escape sequence that clears a line. A
// terminal here does; a Windows console is written over with blanks instead.
bool TakesLineEscapes(std::FILE* stream) noexcept;

}  // namespace levelizer
