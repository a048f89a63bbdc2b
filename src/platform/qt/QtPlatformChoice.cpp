/*
 * Picks the Qt platform to start with from the session's environment variables and the answers of
 * the probes passed in. ReadDisplayEnvironment takes the variables into a plain struct, and
 * ChooseQtPlatform works from that struct and the probes alone. It walks the candidates in order,
 * either the user's own list or a default pair, and returns the first whose plugin and display
 * both answer.
 */
#include "platform/qt/QtPlatformChoice.h"

#include <cstdlib>
#include <vector>

namespace levelizer {

namespace {

// An unset variable and an empty one both come back as "", so the code below need not tell them
// apart.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    // Empty pieces are dropped: "xcb;;wayland" gives "xcb" and "wayland", and ";" alone gives an
    // empty list, for which ChooseQtPlatform returns nothing.
    while (start <= text.size()) {
        auto end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// Qt's own order: the session's kind of display first, the other one as the fallback.
std::vector<std::string> DefaultPlatforms(const DisplayEnvironment& environment) {
    if (environment.sessionType == "wayland") return {"wayland", "xcb"};
    return {"xcb", "wayland"};
}

}  // namespace

DisplayEnvironment ReadDisplayEnvironment() {
    return {Variable("QT_QPA_PLATFORM"), Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"),
            Variable("XDG_RUNTIME_DIR"), Variable("XDG_SESSION_TYPE")};
}

std::optional<std::string> WaylandSocketPath(const DisplayEnvironment& environment) {
    const std::string& name = environment.waylandDisplay;
    if (name.empty()) return std::nullopt;
    // An absolute name is already the whole path and needs no runtime folder; "wayland-0" with
    // "/run/user/1000" becomes "/run/user/1000/wayland-0".
    if (name.front() == '/') return name;
    if (environment.runtimeDir.empty()) return std::nullopt;
    return environment.runtimeDir + "/" + name;
}

std::optional<std::string> ChooseQtPlatform(const DisplayEnvironment& environment,
                                            const DisplayProbes& probes) {
    const auto requested = environment.qpaPlatform.empty() ? DefaultPlatforms(environment)
                                                           : SplitAt(environment.qpaPlatform, ';');
    for (const std::string& entry : requested) {
        // An entry may carry options after a colon ("xcb:nograb"); they go to Qt unchanged.
        const std::string name = entry.substr(0, entry.find(':'));
        if (name == "xcb") {
            // The connection is tried last, so a missing plugin never leads to an X connection
            // being opened.
            if (!environment.x11Display.empty() && probes.platformPluginInstalled(name) &&
                probes.x11ServerAccepts(environment.x11Display)) {
                return entry;
            }
        } else if (name == "wayland" || name == "wayland-egl") {
            const auto socket = WaylandSocketPath(environment);
            if (socket && probes.platformPluginInstalled(name) &&
                probes.waylandSocketAccepts(*socket)) {
                return entry;
            }
        } else {
            // Any other name ends the search at once: "offscreen;xcb" yields nothing even if the X
            // server would answer.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace levelizer
