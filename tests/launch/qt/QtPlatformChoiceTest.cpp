/*
 * Checks which Qt platform, if any, is chosen for a given environment, without touching a real
 * display. A Machine holds what would answer, its Probes turn that into the functions
 * ChooseQtPlatform asks, and Env supplies the variables. An empty result means that no window can
 * be shown.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "platform/qt/QtPlatformChoice.h"

namespace levelizer {
namespace {

// A machine described by what answers: which X displays and Wayland sockets accept a
// connection and which platform plugins are there.
struct Machine {
    std::set<std::string> x11Displays;
    std::set<std::string> waylandSockets;
    // Filled by default, so a machine described only by its displays and sockets has the plugins
    // as well.
    std::set<std::string> plugins{"xcb", "wayland", "offscreen", "minimal"};

    // The functions capture this, so the Machine must outlive them. The X and Wayland probes have
    // the same signature: swapping them would still compile and give wrong answers.
    DisplayProbes Probes() const {
        return {[this](const std::string& d) { return x11Displays.count(d) > 0; },
                [this](const std::string& s) { return waylandSockets.count(s) > 0; },
                [this](const std::string& p) { return plugins.count(p) > 0; }};
    }
};

DisplayEnvironment Env(std::string qpaPlatform, std::string x11Display,
                       std::string waylandDisplay = "", std::string runtimeDir = "",
                       std::string sessionType = "") {
    return {qpaPlatform, x11Display, waylandDisplay, runtimeDir, sessionType};
}

TEST(QtPlatformChoice, OnlyADisplayThatAnswersGetsTheWindow) {
    const Machine x11{{":0"}, {}};
    const Machine wayland{{}, {"/run/user/1000/wayland-0"}};
    const Machine both{{":0"}, {"/run/user/1000/wayland-0"}};
    const Machine nothing{};
    // Both displays still answer here, so only the lack of plugins can stop the choice.
    Machine noPlugins = both;
    noPlugins.plugins.clear();

    struct Case {
        const char* what;
        DisplayEnvironment environment;
        // A reference, so the machines above must live as long as the table.
        const Machine& machine;
        std::optional<std::string> chosen;
    } cases[] = {
        {"no display named", Env("", ""), both, std::nullopt},
        {"X display answers", Env("", ":0"), x11, "xcb"},
        {"X display named but silent", Env("", ":7"), x11, std::nullopt},
        {"X silent, Wayland answers", Env("", ":7", "wayland-0", "/run/user/1000"), both,
         "wayland"},
        {"Wayland session prefers Wayland", Env("", ":0", "wayland-0", "/run/user/1000", "wayland"),
         both, "wayland"},
        {"X session prefers X", Env("", ":0", "wayland-0", "/run/user/1000", "x11"), both, "xcb"},
        {"Wayland socket named by path", Env("", "", "/run/user/1000/wayland-0"), wayland,
         "wayland"},
        {"Wayland name without runtime folder", Env("", "", "wayland-0", ""), wayland,
         std::nullopt},
        {"Wayland socket silent", Env("", "", "wayland-1", "/run/user/1000"), wayland,
         std::nullopt},
        {"offscreen asked for", Env("offscreen", ":0"), both, std::nullopt},
        {"minimal asked for", Env("minimal", ":0"), both, std::nullopt},
        {"offscreen first in a list", Env("offscreen;xcb", ":0"), both, std::nullopt},
        {"a platform that cannot be probed", Env("vnc", ":0"), both, std::nullopt},
        {"xcb asked for, with options", Env("xcb:nograb", ":0"), both, "xcb:nograb"},
        {"list falls through a silent Wayland",
         Env("wayland;xcb", ":0", "wayland-1", "/run/user/1000"), both, "xcb"},
        {"list ends in offscreen", Env("xcb;offscreen", ":7"), both, std::nullopt},
        {"xcb asked for but X silent", Env("xcb", ":7"), both, std::nullopt},
        {"plugins missing", Env("", ":0", "wayland-0", "/run/user/1000"), noPlugins, std::nullopt},
        {"nothing at all", Env("", ":0", "wayland-0", "/run/user/1000"), nothing, std::nullopt},
    };
    for (const auto& c : cases) {
        // For "X silent, Wayland answers", :7 is not among the X displays, but wayland-0 joined to
        // /run/user/1000 is a listed socket, so the result is "wayland". Options after a colon
        // stay in the result, as with "xcb:nograb".
        EXPECT_EQ(ChooseQtPlatform(c.environment, c.machine.Probes()), c.chosen) << c.what;
    }
}

}  // namespace
}  // namespace levelizer
