/*
 * Tries the display probes against real system resources: a Unix socket that the test itself
 * listens on, X displays that should not exist, and the plugins of the installed Qt. No compositor
 * or X server is needed. Apart from the listening socket and the offscreen plugin, the expected
 * answer is no.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/qt/DisplayProbes.h"

namespace levelizer {
namespace {

namespace fs = std::filesystem;

// A listening Unix socket in a fresh folder, as a compositor would hold one.
class ListeningSocket {
public:
    // The process id in the folder name keeps test processes running at the same time apart.
    // Failure is only noted in bound_, because a constructor cannot use ASSERT.
    ListeningSocket() {
        folder_ = fs::temp_directory_path() / ("levelizer-probe-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        path_ = (folder_ / "wayland-test").string();
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies one byte less than the field holds; the zeroed struct then supplies the
        // terminator.
        std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
        bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                 listen(fd_, 1) == 0;
    }
    ~ListeningSocket() {
        close(fd_);
        // Closing a Unix socket leaves its file behind, so the folder is removed with it.
        fs::remove_all(folder_);
    }
    const std::string& path() const { return path_; }
    bool bound() const { return bound_; }
    const fs::path& folder() const { return folder_; }

private:
    fs::path folder_;
    std::string path_;
    int fd_ = -1;
    bool bound_ = false;
};

TEST(DisplayProbes, WaylandSocketAcceptsOnlyWhereSomeoneListens) {
    ListeningSocket compositor;
    ASSERT_TRUE(compositor.bound());
    EXPECT_TRUE(WaylandSocketAccepts(compositor.path()));
    EXPECT_FALSE(WaylandSocketAccepts((compositor.folder() / "wayland-none").string()));
    EXPECT_FALSE(WaylandSocketAccepts(""));
    // The path has 201 characters, while sun_path holds 108 bytes on Linux.
    EXPECT_FALSE(WaylandSocketAccepts("/" + std::string(200, 'x')));  // too long for a socket
}

TEST(DisplayProbes, X11ServerThatIsNotThereDoesNotAccept) {
    EXPECT_FALSE(X11ServerAccepts(""));
    EXPECT_FALSE(X11ServerAccepts(":65000"));
    EXPECT_FALSE(X11ServerAccepts("not a display"));
}

TEST(DisplayProbes, PluginsOfThisQtAreFound) {
    // Qt's own offscreen plugin comes with every Qt build these tests run on.
    EXPECT_TRUE(QtPlatformPluginInstalled("offscreen"));
    EXPECT_FALSE(QtPlatformPluginInstalled("no-such-platform"));
}

}  // namespace
}  // namespace levelizer
