#pragma once

#include <functional>
#include <optional>
#include <string>

namespace levelizer {

// The variables through which a session tells a toolkit where its display is.
struct DisplayEnvironment {
    std::string qpaPlatform;     // QT_QPA_PLATFORM: the platforms a user asked Qt for
    std::string x11Display;      // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string runtimeDir;      // XDG_RUNTIME_DIR, where a Wayland socket lives
    std::string sessionType;     // XDG_SESSION_TYPE
};

DisplayEnvironment ReadDisplayEnvironment();

// What can be asked of the machine before a QApplication exists.
struct DisplayProbes {
    std::function<bool(const std::string& display)> x11ServerAccepts;
    std::function<bool(const std::string& socketPath)> waylandSocketAccepts;
    std::function<bool(const std::string& platform)> platformPluginInstalled;
};

// The Wayland socket the session names, or nothing when it names none.
std::optional<std::string> WaylandSocketPath(const DisplayEnvironment& environment);

// The Qt platform (as the value of "-platform") on which a person can see the program, or
// nothing when there is none and the console must serve. Qt aborts the process when its
// platform cannot connect, so only a display that answered a probe is ever chosen. A request
// for a platform that shows nobody anything (offscreen, minimal) or that cannot be probed
// leads to the console: a modal box there would wait for ever.
std::optional<std::string> ChooseQtPlatform(const DisplayEnvironment& environment,
                                            const DisplayProbes& probes);

}  // namespace levelizer
