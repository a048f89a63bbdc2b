/*
 * Records the stream sockets this process has open at one moment and later shuts down those that
 * have appeared since. Now builds such a snapshot by testing the open descriptors one by one.
 * ShutDownThoseOpenedSince takes a second snapshot and compares it with the one it is called on,
 * so that one must be taken before the work whose sockets may have to be cut off.
 */
#include "platform/OpenSockets.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace levelizer {

namespace {

// Every open descriptor: the list /proc/self/fd gives on Linux, else the first thousands.
std::vector<int> OpenDescriptors() {
    std::vector<int> descriptors;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(folder)) {
            char* end = nullptr;
            const long number = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == '\0')
                descriptors.push_back(static_cast<int>(number));
        }
        closedir(folder);
        return descriptors;
    }
    for (int descriptor = 0; descriptor < 4096; ++descriptor) descriptors.push_back(descriptor);
    return descriptors;
}

bool IsStreamSocket(int descriptor, std::uint64_t& identity) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISSOCK(status.st_mode)) return false;
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return false;
    // The inode tells apart two sockets that had the same number in turn: 7 with inode 100 and
    // later 7 with inode 205 count as different.
    identity = static_cast<std::uint64_t>(status.st_ino);
    return true;
}

}  // namespace

OpenSockets OpenSockets::Now() {
    OpenSockets snapshot;
    for (const int descriptor : OpenDescriptors()) {
        std::uint64_t identity = 0;
        if (IsStreamSocket(descriptor, identity))
            snapshot.sockets_.push_back({descriptor, identity});
    }
    return snapshot;
}

std::size_t OpenSockets::ShutDownThoseOpenedSince() const {
    std::size_t shut = 0;
    for (const Socket& socket : Now().sockets_) {
        const bool before = std::any_of(sockets_.begin(), sockets_.end(), [&](const Socket& s) {
            return s.descriptor == socket.descriptor && s.identity == socket.identity;
        });
        // Shutting down ends the traffic but leaves the descriptor open, so its owner still has to
        // close it.
        if (!before && shutdown(socket.descriptor, SHUT_RDWR) == 0) ++shut;
    }
    return shut;
}

}  // namespace levelizer
