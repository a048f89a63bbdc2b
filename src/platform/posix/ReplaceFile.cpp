// The POSIX form of replacing a file's content whole.

#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/Error.h"

namespace levelizer {

namespace {

Error FileError(const std::string& path, const std::string& why) {
    return Error(Error::kFileAccess, "the file '" + path + "' could not be written: " + why);
}

Error SystemError(const std::string& path, int err) {
    return FileError(path, std::strerror(err));
}

// Closes the descriptor however the scope is left; the temporary file goes too unless kept.
class OwnedFile {
public:
    OwnedFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    ~OwnedFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!name_.empty()) ::unlink(name_.c_str());
    }
    OwnedFile(const OwnedFile&) = delete;
    OwnedFile& operator=(const OwnedFile&) = delete;
    int Fd() const { return fd_; }
    // Closes it, reporting a failed close: on some file systems a write shows its failure only
    // there.
    int Close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
    }
    // The temporary file has been moved into place: nothing to remove any more.
    void Keep() { name_.clear(); }

private:
    int fd_;
    std::string name_;
};

int WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Refuses what may not be replaced; nullopt when nothing stands at the path yet.
std::optional<struct stat> CheckedTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return std::nullopt;
        throw SystemError(path, errno);
    }
    if (S_ISLNK(st.st_mode))
        throw FileError(path, "it is a symbolic link, and a link is never written through");
    if (!S_ISREG(st.st_mode))
        throw FileError(path, S_ISDIR(st.st_mode) ? "it is a folder"
                                                  : "it is not a regular file (a pipe, a device "
                                                    "or a socket)");
    if (st.st_nlink > 1)
        throw FileError(path,
                        "it has another name as well (a hard link), and the content of a "
                        "file with several names is not replaced");
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) throw SystemError(path, errno);
    return st;
}

// A new file of our own beside the target, or -1 with errno set.
int CreateTemporary(const std::string& path, std::string& name) {
    const std::string stem =
        FolderOf(path) + "/." + NameOf(path) + "." + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Unique among our own writers by the process and the clock; O_EXCL settles the rest.
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        name = stem + std::to_string(now.tv_nsec) + "-" + std::to_string(attempt) + ".tmp";
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The folder does not let us create a file, but the file itself may be written: write it in
// place, under a lock that keeps a second writer of ours out until this content is whole.
void WriteInPlace(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw SystemError(path, errno);
    OwnedFile file(fd, std::string());
    // What was checked by name is checked again on what was opened.
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw SystemError(path, errno);
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1)
        throw FileError(path, "it changed into something other than a file of one name");
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) throw SystemError(path, errno);
    if (::ftruncate(fd, 0) != 0) throw SystemError(path, errno);
    if (int err = WriteAll(fd, bytes)) throw SystemError(path, err);
    if (int err = file.Close()) throw SystemError(path, err);
}

}  // namespace

void ReplaceFileContent(const std::string& path, std::string_view bytes) {
    if (path.empty())
        throw Error(Error::kFileAccess, "a file with an empty name cannot be opened for writing");
    const std::optional<struct stat> existing = CheckedTarget(path);

    std::string temporary;
    int fd = CreateTemporary(path, temporary);
    if (fd < 0) {
        const int err = errno;
        if (existing && (err == EACCES || err == EPERM || err == EROFS)) {
            WriteInPlace(path, bytes);
            return;
        }
        throw SystemError(path, err);
    }
    OwnedFile file(fd, temporary);
    if (existing) {
        // The replacement keeps the permissions and, where allowed, the owner of the file it
        // replaces, so that the host reads it as before. Only a privileged process may give a
        // file away: for any other the new file stays its own, which is no reason to stop.
        if (::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
        }
        if (::fchmod(fd, existing->st_mode & 07777) != 0) throw SystemError(path, errno);
    }
    if (int err = WriteAll(fd, bytes)) throw SystemError(path, err);
    // On the disk before the name points at it: a crash then leaves the old content or the new.
    if (::fdatasync(fd) != 0) throw SystemError(path, errno);
    if (int err = file.Close()) throw SystemError(path, err);
    // rename replaces whatever has come to stand at the path since it was checked (a link, a
    // pipe) as a name; it never writes into it.
    if (::rename(temporary.c_str(), path.c_str()) != 0) throw SystemError(path, errno);
    file.Keep();
}

}  // namespace levelizer
