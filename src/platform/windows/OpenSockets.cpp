#include "platform/OpenSockets.h"

namespace levelizer {

// Windows lists no process's sockets by number: a call blocked on a silent peer is left to the
// driver's own query timeout and the cancel, and in the end to the watchdog's last resort.
OpenSockets OpenSockets::Now() {
    return {};
}

std::size_t OpenSockets::ShutDownThoseOpenedSince() const {
    return 0;
}

}  // namespace levelizer
