/*
 * Tests whether an X server, a Wayland socket and a Qt platform plugin are within reach, without
 * needing a QApplication. The two display probes make a real connection; the plugin probe looks
 * for a file in a list of folders. SystemDisplayProbes bundles the three as callables, and its X
 * probe leaves an accepted connection in a holder shared with the caller, who decides when that
 * connection ends.
 */
#include "platform/qt/DisplayProbes.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>
#include <cstring>
#include <memory>

namespace levelizer {

namespace {

struct XcbDisconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// Closes the probe's socket however the probe ends.
class SocketHandle {
public:
    explicit SocketHandle(int fd) : fd_(fd) {}
    ~SocketHandle() {
        if (fd_ >= 0) close(fd_);
    }
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The file that holds a platform's plugin; the generic Wayland plugin is the one that serves
// the name "wayland".
QString PluginFileName(const std::string& platform) {
    if (platform == "wayland") return QStringLiteral("libqwayland-generic.so");
    return QStringLiteral("libq") + QString::fromStdString(platform) + QStringLiteral(".so");
}

QStringList PlatformPluginFolders() {
    QStringList folders;
    const QString platformPath = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    // This variable names the plugin folder itself, while an entry of QT_PLUGIN_PATH is a parent:
    // "/a:/b" there gives "/a/platforms" and "/b/platforms".
    if (!platformPath.isEmpty()) folders << platformPath;
    const QString pluginPath = qEnvironmentVariable("QT_PLUGIN_PATH");
    for (const QString& folder : pluginPath.split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        folders << folder + QStringLiteral("/platforms");
    }
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    return folders;
}

}  // namespace

void X11ProbeConnection::Keep(xcb_connection_t* connection) {
    Release();
    connection_ = connection;
}

void X11ProbeConnection::Release() {
    if (connection_) xcb_disconnect(connection_);
    connection_ = nullptr;
}

bool X11ServerAccepts(const std::string& display, X11ProbeConnection& held) {
    if (display.empty()) return false;
    // xcb_connect hands back an object even when it fails; it must be freed either way.
    std::unique_ptr<xcb_connection_t, XcbDisconnect> connection(
        xcb_connect(display.c_str(), nullptr));
    if (!connection || xcb_connection_has_error(connection.get()) != 0) return false;
    // Ownership moves to the holder here; without release() the connection would be closed twice.
    held.Keep(connection.release());
    return true;
}

bool X11ServerAccepts(const std::string& display) {
    X11ProbeConnection held;
    // The local holder closes the connection on return, so this form gives an answer but keeps
    // nothing open.
    return X11ServerAccepts(display, held);
}

bool WaylandSocketAccepts(const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its final zero byte, which the copy below includes: with a
    // 108-byte sun_path, 107 characters pass and 108 are refused.
    if (socketPath.empty() || socketPath.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    SocketHandle socketFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socketFd.get() < 0) return false;
    return connect(socketFd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) ==
           0;
}

bool QtPlatformPluginInstalled(const std::string& platform) {
    const QString fileName = PluginFileName(platform);
    for (const QString& folder : PlatformPluginFolders()) {
        if (QDir(folder).exists(fileName)) return true;
    }
    return false;
}

DisplayProbes SystemDisplayProbes(const std::shared_ptr<X11ProbeConnection>& held) {
    // The lambda owns a share of the holder, so the holder lives at least as long as the probe; it
    // must not be null, because the probe dereferences it.
    return {[held](const std::string& display) { return X11ServerAccepts(display, *held); },
            WaylandSocketAccepts, QtPlatformPluginInstalled};
}

}  // namespace levelizer
