#pragma once

#include <memory>
#include <string>

#include "platform/qt/QtPlatformChoice.h"

struct xcb_connection_t;

namespace levelizer {

// The connection of the X probe that the server accepted, kept open until Qt has made its own.
// An X server whose last client leaves resets itself, and a client that knocks during the
// reset is turned away; Qt answers that by ending the process. Holding the probe's connection
// across Qt's start keeps the server from resetting in between.
class X11ProbeConnection {
public:
    X11ProbeConnection() = default;
    ~X11ProbeConnection() { Release(); }
    X11ProbeConnection(const X11ProbeConnection&) = delete;
    X11ProbeConnection& operator=(const X11ProbeConnection&) = delete;

    // Takes the connection over; a connection held before is closed.
    void Keep(xcb_connection_t* connection);
    void Release();

private:
    xcb_connection_t* connection_ = nullptr;
};

// True when the X server of the display accepts a connection, authorisation included: the
// same handshake that Qt's X platform makes, so a display that passes here does not make Qt
// abort.
bool X11ServerAccepts(const std::string& display);

// The same, keeping an accepted connection open in `held`.
bool X11ServerAccepts(const std::string& display, X11ProbeConnection& held);

// True when a Wayland compositor listens on the socket.
bool WaylandSocketAccepts(const std::string& socketPath);

// True when Qt would find the plugin of the platform (its plugin folder, QT_PLUGIN_PATH,
// QT_QPA_PLATFORM_PLUGIN_PATH). A platform whose plugin is missing aborts the process as
// surely as an unreachable display.
bool QtPlatformPluginInstalled(const std::string& platform);

// The probes above, for ChooseQtPlatform; the X connection that answers stays in `held`.
DisplayProbes SystemDisplayProbes(const std::shared_ptr<X11ProbeConnection>& held);

}  // namespace levelizer
