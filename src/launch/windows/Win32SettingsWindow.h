#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "launch/SettingsWindow.h"
#include "launch/SettingsWindowLayout.h"

namespace levelizer {

// The settings window of the Windows program, drawn from the same layout table as the Qt
// window: every control in its place in twips through the resolution of the screen it stands
// on (laid out again when that changes), the tab order of the table, the password masked,
// Continue and Exit.
class Win32SettingsWindow : public SettingsWindow {
public:
    // Throws std::runtime_error when the window cannot be made (no desktop to draw on).
    Win32SettingsWindow();
    ~Win32SettingsWindow() override;
    Win32SettingsWindow(const Win32SettingsWindow&) = delete;
    Win32SettingsWindow& operator=(const Win32SettingsWindow&) = delete;

    void Show(frmMain& form) override;
    HWND Handle() const { return window_; }
    // The control of that name in the layout table, or null.
    HWND Control(const char* name) const;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Dispatch(UINT message, WPARAM w, LPARAM l);
    // Every control in its place and with its font for `dpi` dots per inch.
    void LayOut(UINT dpi);
    void ReleaseFonts();
    HFONT FittingFont(HWND label);
    void CopyTextsFromForm();
    void CopyTextsToForm();

    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    std::vector<HFONT> smallerFonts_;  // made for captions that would not fit
    frmMain* form_ = nullptr;
    std::vector<std::pair<const ControlLayout*, HWND>> controls_;
};

}  // namespace levelizer
