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

// The font of the system's message boxes and dialogs.
HFONT DialogFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return CreateFontIndirectW(&metrics.lfMessageFont);
    return nullptr;
}

}  // namespace

Win32SettingsWindow::Win32SettingsWindow() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterWindowClass(instance, Procedure);

    HDC screen = GetDC(nullptr);
    const double dpiX = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96.0;
    const double dpiY = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96.0;
    if (screen) ReleaseDC(nullptr, screen);

    RECT frame{0, 0, TwipsToPixels(kClientWidthTwips, dpiX),
               TwipsToPixels(kClientHeightTwips, dpiY)};
    AdjustWindowRectEx(&frame, kWindowStyle, FALSE, WS_EX_CONTROLPARENT);
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, WideText(kWindowCaption).c_str(),
                              kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                              frame.bottom - frame.top, nullptr, nullptr, instance, this);
    if (!window_) throw std::runtime_error("the settings window cannot be made");
    font_ = DialogFont();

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
            extended, className, WideText(control->caption).c_str(), style,
            TwipsToPixels(control->left, dpiX), TwipsToPixels(control->top, dpiY),
            TwipsToPixels(control->width, dpiX), TwipsToPixels(control->height, dpiY), window_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        if (!handle) throw std::runtime_error("a control of the settings window cannot be made");
        HFONT font = control->kind == ControlKind::Label ? FittingFont(handle) : font_;
        if (font) SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        controls_.emplace_back(control->name, handle);
    }
}

Win32SettingsWindow::~Win32SettingsWindow() {
    if (window_) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    for (HFONT font : smallerFonts_) DeleteObject(font);
    if (font_) DeleteObject(font_);
}

HFONT Win32SettingsWindow::FittingFont(HWND label) {
    // The system's font may be wider than the one the layout was drawn for; a caption that
    // would be cut off in its place is set a little smaller instead, so that it reads whole and
    // the layout stays as it is.
    if (!font_) return nullptr;
    RECT room{};
    GetClientRect(label, &room);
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
        if (size.cx <= room.right || height <= 8) break;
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
    for (const auto& [name, handle] : controls_) {
        if (GetWindowLongW(handle, GWL_STYLE) & WS_TABSTOP) {
            SetFocus(handle);
            break;
        }
    }
}

HWND Win32SettingsWindow::Control(const char* name) const {
    for (const auto& [controlName, handle] : controls_)
        if (controlName == name) return handle;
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
