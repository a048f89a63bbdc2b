#pragma once

#include <string>

#include "platform/qt/QtPlatformChoice.h"

namespace levelizer {

// True when the X server of the display accepts a connection, authorisation included: the
// same handshake that Qt's X platform makes, so a display that passes here does not make Qt
// abort.
bool X11ServerAccepts(const std::string& display);

// True when a Wayland compositor listens on the socket.
bool WaylandSocketAccepts(const std::string& socketPath);

// True when Qt would find the plugin of the platform (its plugin folder, QT_PLUGIN_PATH,
// QT_QPA_PLATFORM_PLUGIN_PATH). A platform whose plugin is missing aborts the process as
// surely as an unreachable display.
bool QtPlatformPluginInstalled(const std::string& platform);

// The probes above, for ChooseQtPlatform.
DisplayProbes SystemDisplayProbes();

}  // namespace levelizer
