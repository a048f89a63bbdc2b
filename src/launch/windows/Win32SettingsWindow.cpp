#include "launch/windows/Win32SettingsWindow.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "launch/SettingsWindowLayout.h"
#include "launch/Twips.h"
#include "launch/frmMain.h"
#include "launch/windows/Resources.h"
#include "platform/windows/WidePath.h"
#include "platform/windows/Win32UserInterface.h"

namespace levelizer {

namespace {

constexpr wchar_t kWindowClass[] = L"LevelizerSettingsWindow";
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int kFirstControlId = 100;

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kLevelizerIcon));
    windowClass.hIconSm = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(kLevelizerIcon), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    // Registered once per process; a second window finds the class there.
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::runtime_error("the settings window's class cannot be registered");
}

// A call of user32 that only newer systems have (Windows 10 1607 and later), or null.
template <typename Function>
Function NewerUser32Call(const char* name) {
    FARPROC found = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
    return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

UINT SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// The resolution of the screen the window stands on. The program is aware of each screen's own
// resolution (its manifest says so), so Windows does not stretch its pixels: it is laid out
// for that resolution, and again when it is moved to a screen of another.
UINT DpiOf(HWND window) {
    static const auto forWindow = NewerUser32Call<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    if (forWindow)
        if (const UINT dpi = forWindow(window)) return dpi;
    return SystemDpi();
}

// The font of the system's message boxes and dialogs, at the window's resolution.
HFONT DialogFont(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    static const auto forDpi =
        NewerUser32Call<BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT)>("SystemParametersInfoForDpi");
    if (forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
        return CreateFontIndirectW(&metrics.lfMessageFont);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return nullptr;
    // Given for the system's resolution.
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi),
                                            static_cast<int>(SystemDpi()));
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

// The window's outer size for a client area of the layout's size at `dpi`.
SIZE FrameSize(UINT dpi) {
    RECT frame{0, 0, TwipsToPixels(kClientWidthTwips, dpi), TwipsToPixels(kClientHeightTwips, dpi)};
    static const auto forDpi = NewerUser32Call<BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT)>(
        "AdjustWindowRectExForDpi");
    if (!forDpi || !forDpi(&frame, kWindowStyle, FALSE, WS_EX_CONTROLPARENT, dpi))
        AdjustWindowRectEx(&frame, kWindowStyle, FALSE, WS_EX_CONTROLPARENT);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

}  // namespace

Win32SettingsWindow::Win32SettingsWindow() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterWindowClass(instance, Procedure);

    // Made at the system's resolution, then laid out for its own screen's once it stands there.
    const SIZE provisional = FrameSize(SystemDpi());
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, WideText(kWindowCaption).c_str(),
                              kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, provisional.cx,
                              provisional.cy, nullptr, nullptr, instance, this);
    if (!window_) throw std::runtime_error("the settings window cannot be made");

    // Windows moves the focus through the controls in the order they were made, so the text
    // boxes and buttons are made in their tab order and the labels after them.
    std::vector<const ControlLayout*> order;
    for (const ControlLayout& control : kSettingsControls) order.push_back(&control);
    std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
        const bool aLabel = a->kind == ControlKind::Label;
        const bool bLabel = b->kind == ControlKind::Label;
        if (aLabel != bLabel) return bLabel;
        return a->tabIndex < b->tabIndex;
    });
    for (const ControlLayout* control : order) {
        const wchar_t* className = L"STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD extended = 0;
        switch (control->kind) {
            case ControlKind::Label:
                style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX;
                break;
            case ControlKind::TextBox:
                className = L"EDIT";
                style |= WS_TABSTOP | ES_AUTOHSCROLL;
                if (std::string_view(control->name) == kPasswordBox) style |= ES_PASSWORD;
                extended = WS_EX_CLIENTEDGE;
                break;
            case ControlKind::Button:
                className = L"BUTTON";
                // Neither button is the default: only a click runs or ends anything.
                style |= WS_TABSTOP | BS_PUSHBUTTON;
                break;
        }
        const int id = kFirstControlId + static_cast<int>(control - kSettingsControls.data());
        HWND handle = CreateWindowExW(
            extended, className, WideText(control->caption).c_str(), style, 0, 0, 0, 0, window_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        if (!handle) throw std::runtime_error("a control of the settings window cannot be made");
        controls_.push_back({control, handle});
    }
    const UINT dpi = DpiOf(window_);
    const SIZE frame = FrameSize(dpi);
    SetWindowPos(window_, nullptr, 0, 0, frame.cx, frame.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut(dpi);
}

void Win32SettingsWindow::LayOut(UINT dpi) {
    ReleaseFonts();
    font_ = DialogFont(dpi);
    for (const auto& [layout, handle] : controls_) {
        SetWindowPos(handle, nullptr, TwipsToPixels(layout->left, dpi),
                     TwipsToPixels(layout->top, dpi), TwipsToPixels(layout->width, dpi),
                     TwipsToPixels(layout->height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
        HFONT font = layout->kind == ControlKind::Label ? FittingFont(handle) : font_;
        if (font) SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
}

void Win32SettingsWindow::ReleaseFonts() {
    // The controls still hold the old fonts until they are given new ones; nothing draws in
    // between, since this runs on the window's own thread.
    for (HFONT font : smallerFonts_) DeleteObject(font);
    smallerFonts_.clear();
    if (font_) DeleteObject(font_);
    font_ = nullptr;
}

Win32SettingsWindow::~Win32SettingsWindow() {
    if (window_) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    ReleaseFonts();
}

HFONT Win32SettingsWindow::FittingFont(HWND label) {
    // The system's font may be wider than the one the layout was drawn for; a caption that
    // would be cut off in its place is set a little smaller instead, so that it reads whole and
    // the layout stays as it is.
    if (!font_) return nullptr;
    RECT labelArea{};
    GetClientRect(label, &labelArea);
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(label)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(label, text.data(), static_cast<int>(text.size()))));
    LOGFONTW description{};
    GetObjectW(font_, sizeof description, &description);
    HDC dc = GetDC(label);
    HFONT chosen = font_;
    for (;;) {
        HGDIOBJ previous = SelectObject(dc, chosen);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, previous);
        const LONG height = description.lfHeight < 0 ? -description.lfHeight : description.lfHeight;
        if (size.cx <= labelArea.right || height <= 8) break;
        description.lfHeight += description.lfHeight < 0 ? 1 : -1;
        chosen = CreateFontIndirectW(&description);
        if (!chosen) {
            chosen = font_;
            break;
        }
        smallerFonts_.push_back(chosen);
    }
    ReleaseDC(label, dc);
    return chosen;
}

void Win32SettingsWindow::Show(frmMain& form) {
    form_ = &form;
    CopyTextsFromForm();
    // In the middle of the desktop's free area.
    RECT area{}, placed{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    GetWindowRect(window_, &placed);
    const int width = placed.right - placed.left;
    const int height = placed.bottom - placed.top;
    SetWindowPos(window_, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    SetForegroundWindow(window_);
    for (const auto& [layout, handle] : controls_) {
        if (GetWindowLongW(handle, GWL_STYLE) & WS_TABSTOP) {
            SetFocus(handle);
            break;
        }
    }
}

HWND Win32SettingsWindow::Control(const char* name) const {
    for (const auto& [layout, handle] : controls_)
        if (std::string_view(layout->name) == name) return handle;
    return nullptr;
}

void Win32SettingsWindow::CopyTextsFromForm() {
    for (const SettingText& binding : kSettingTexts)
        SetWindowTextW(Control(binding.name), WideText(form_->*binding.text).c_str());
}

void Win32SettingsWindow::CopyTextsToForm() {
    for (const SettingText& binding : kSettingTexts) {
        HWND box = Control(binding.name);
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(
            GetWindowTextW(box, text.data(), static_cast<int>(text.size()))));
        form_->*binding.text = Utf8Text(text);
    }
}

LRESULT CALLBACK Win32SettingsWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32SettingsWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && self->window_ == window) return self->Dispatch(message, w, l);
    return DefWindowProcW(window, message, w, l);
}

LRESULT Win32SettingsWindow::Dispatch(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_SETCURSOR:
            if (Win32UserInterface::Busy()) {
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            break;
        case WM_COMMAND:
            if (HIWORD(w) == BN_CLICKED && form_) {
                HWND from = reinterpret_cast<HWND>(l);
                if (from == Control("cmdContinue")) {
                    CopyTextsToForm();
                    form_->cmdContinue_Click();
                    return 0;
                }
                if (from == Control("cmdExit")) {
                    form_->cmdExit_Click();
                    return 0;
                }
            }
            break;
        case WM_DPICHANGED: {
            // Moved to a screen of another resolution, or the resolution was changed: the
            // window takes the place Windows proposes and is laid out anew for it.
            const RECT* proposed = reinterpret_cast<const RECT*>(l);
            SetWindowPos(window_, nullptr, proposed->left, proposed->top,
                         proposed->right - proposed->left, proposed->bottom - proposed->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            LayOut(HIWORD(w));
            return 0;
        }
        case WM_CLOSE:
            // Closing the window is leaving it by Exit.
            if (form_) form_->cmdExit_Click();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, w, l);
}

}  // namespace levelizer
