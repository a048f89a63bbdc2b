#include "launch/windows/Win32Startup.h"

#include <windows.h>

#include <stdexcept>

#include "launch/windows/Win32SettingsWindow.h"
#include "platform/UserInterface.h"
#include "platform/windows/Win32UserInterface.h"

namespace levelizer {

namespace {

// A service runs on a window station that nobody sees; a message box there would wait for
// ever.
bool DesktopIsVisible() {
    USEROBJECTFLAGS flags{};
    HWINSTA station = GetProcessWindowStation();
    if (!station) return false;
    if (!GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr)) return false;
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

class DesktopStartup : public StartupInterface {
public:
    explicit DesktopStartup(std::unique_ptr<Win32SettingsWindow> window)
        : window_(std::move(window)) {
        auto ui = std::make_unique<Win32UserInterface>();
        ui->SetOwner(window_->Handle());
        previous_ = InstallUserInterface(std::move(ui));
    }
    ~DesktopStartup() override { InstallUserInterface(std::move(previous_)); }
    DesktopStartup(const DesktopStartup&) = delete;
    DesktopStartup& operator=(const DesktopStartup&) = delete;

    SettingsWindow* Window() override { return window_.get(); }

private:
    std::unique_ptr<Win32SettingsWindow> window_;
    std::unique_ptr<UserInterface> previous_;
};

}  // namespace

std::unique_ptr<StartupInterface> MakeDesktopStartup() {
    if (!DesktopIsVisible()) return nullptr;
    try {
        // Made before anything is shown: where no window can be made, nothing waits.
        return std::make_unique<DesktopStartup>(std::make_unique<Win32SettingsWindow>());
    } catch (const std::runtime_error&) {
        return nullptr;
    }
}

}  // namespace levelizer
