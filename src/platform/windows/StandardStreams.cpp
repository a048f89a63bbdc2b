// The Windows form of making the standard streams safe.

#include "platform/StandardStreams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace levelizer {

void SecureStandardStreams() noexcept {
    // A program started without standard handles (a GUI start, a host that passes none) has
    // no stream behind the numbers 0 to 2; the null device takes them, so that nothing meant
    // for the console lands in a file the program opens later. Writes to a pipe whose reader
    // has gone fail with an error on Windows and raise no signal.
    // The program is of the GUI subsystem, so that no console window opens when the host
    // starts it; started from a console without redirection it has no output streams, and
    // writes its messages, progress and summary to that console instead.
    const bool missingOutput = _get_osfhandle(1) == -1 || _get_osfhandle(2) == -1;
    const bool console = missingOutput && AttachConsole(ATTACH_PARENT_PROCESS);
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) != -1) continue;
        const wchar_t* device = console && fd > 0 ? L"CONOUT$" : L"NUL";
        int opened = _wopen(device, fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (opened >= 0 && opened != fd) {
            _dup2(opened, fd);
            _close(opened);
        }
    }
    // What the program writes reaches a pipe or file as the same bytes as on Linux; the text
    // mode would make every line end CR LF.
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
}

}  // namespace levelizer
