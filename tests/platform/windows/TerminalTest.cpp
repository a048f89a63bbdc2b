#include "platform/Terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace levelizer {
namespace {

// `device` opened for writing as a C stream, as the standard streams are when the program
// takes its parent's console.
std::FILE* OpenDevice(const wchar_t* device) {
    const HANDLE handle =
        CreateFileW(device, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY);
    return fd < 0 ? nullptr : _fdopen(fd, "w");
}

// msvcrt reports a console as 64, not 1, and the null device as a terminal too.
TEST(Terminal, AConsoleIsOneAndTheNullDeviceIsNot) {
    if (!GetConsoleWindow() && !AllocConsole()) GTEST_SKIP() << "no console can be had here";
    std::FILE* console = OpenDevice(L"CONOUT$");
    ASSERT_NE(console, nullptr);
    EXPECT_NE(_isatty(_fileno(console)), 0);
    EXPECT_TRUE(IsTerminal(console));
    EXPECT_GT(TerminalColumns(console).value_or(0), 0);
    std::fclose(console);

    std::FILE* null = OpenDevice(L"NUL");
    ASSERT_NE(null, nullptr);
    EXPECT_FALSE(IsTerminal(null));
    EXPECT_EQ(TerminalColumns(null), std::nullopt);
    std::fclose(null);
}

}  // namespace
}  // namespace levelizer
