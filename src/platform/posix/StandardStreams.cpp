// The POSIX form of making the standard streams safe.

#include "platform/StandardStreams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace levelizer {

void SecureStandardStreams() noexcept {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open takes the lowest free number, which is this one.
        int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) ::close(opened);
    }
    // A write to a pipe without reader then fails with EPIPE instead of raising SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace levelizer
