#include "platform/FileLockHolder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace levelizer {

namespace {

struct FileId {
    unsigned major;
    unsigned minor;
    unsigned long inode;
};

// The name of a process's program, as the kernel keeps it; empty when it cannot be read.
std::string ProgramOf(long pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

}  // namespace

std::optional<FileLockHolder> OtherProcessLocking(std::span<const std::string> paths) {
    std::vector<FileId> files;
    for (const std::string& path : paths) {
        struct stat status {};
        if (stat(path.c_str(), &status) == 0)
            files.push_back({major(status.st_dev), minor(status.st_dev),
                             static_cast<unsigned long>(status.st_ino)});
    }
    if (files.empty()) return std::nullopt;
    // Linux lists every lock of the system in /proc/locks, one a line:
    // "1: POSIX  ADVISORY  WRITE 4242 fe:00:10956666 1073741824 1073741825"; a lock waited for
    // has "->" after the number. Other systems have no such list and tell nothing.
    std::ifstream locks("/proc/locks");
    const long self = static_cast<long>(getpid());
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, device;
        long pid = 0;
        if (!(fields >> number >> kind) || kind == "->") continue;
        if (!(fields >> mode >> access >> pid >> device) || pid <= 0 || pid == self) continue;
        unsigned major = 0, minor = 0;
        unsigned long inode = 0;
        if (std::sscanf(device.c_str(), "%x:%x:%lu", &major, &minor, &inode) != 3) continue;
        for (const FileId& file : files)
            if (file.major == major && file.minor == minor && file.inode == inode)
                return FileLockHolder{pid, ProgramOf(pid)};
    }
    return std::nullopt;
}

}  // namespace levelizer
