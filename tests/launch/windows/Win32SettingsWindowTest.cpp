// The native settings window, on a desktop: under wine that needs a display (Xvfb), so where
// no window can be made these tests are skipped; scripts/test-windows.sh runs them on Xvfb.

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cwctype>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "launch/SettingsWindowExpectations.h"
#include "launch/frmMain.h"
#include "launch/windows/Win32SettingsWindow.h"
#include "platform/windows/WidePath.h"

namespace levelizer {
namespace {

// A twip is 1/1440 inch, so at 96 dpi the 8505 by 3705 twips of the client area come to 567 by 247
// pixels. Halves round away from zero, and a window that truncated instead could be one pixel off.
int Pixels(int twips, double dpi) {
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

// The buffer has one place more than the reported length, because GetWindowTextW counts the
// closing null in the size it is given.
std::string TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    // The reported length may exceed the real one, so the text is cut to the count actually
    // copied, which also drops the null.
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Utf8Text(text);
}

// Window class names ignore case and the system may report "Static" or "Edit", so the name is
// lowered before it is compared with a literal.
std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    std::wstring text = name;
    for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

class Win32SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            // Made here and not in a constructor, so that a failure can still become a skip:
            // GTEST_SKIP returns from SetUp, leaves form_ empty and keeps the test body from
            // running.
            window_.emplace();
        } catch (const std::runtime_error&) {
            GTEST_SKIP() << "no desktop to draw on";
        }
        HDC screen = GetDC(nullptr);
        dpiX_ = GetDeviceCaps(screen, LOGPIXELSX);
        dpiY_ = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        // Stands in for the run: the settings are only recorded, so a test can look at what a
        // click handed over.
        form_.emplace("", [this](const RunSettings& settings) {
            runs_.push_back(settings);
            return true;
        });
        // Recording the status instead of ending the process lets a test go on after Exit.
        form_->SetProgramEnder([this](int status) { endings_.push_back(status); });
    }
    HWND Child(const char* name) const { return window_->Control(name); }

    std::optional<Win32SettingsWindow> window_;
    std::optional<frmMain> form_;
    std::vector<RunSettings> runs_;
    std::vector<int> endings_;
    double dpiX_ = 96, dpiY_ = 96;
};

TEST_F(Win32SettingsWindowTest, EveryControlHasItsCaptionPlaceAndSize) {
    HWND window = window_->Handle();
    EXPECT_EQ(TextOf(window), "Trevolan - Levelizer");
    EXPECT_NE(GetClassLongPtrW(window, GCLP_HICON), 0) << "the window has no icon";
    // A client rectangle starts at 0,0, so its right and bottom are the width and height without
    // frame and title bar.
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, Pixels(8505, dpiX_));
    EXPECT_EQ(client.bottom, Pixels(3705, dpiY_));
    for (const Control& c : kControls) {
        SCOPED_TRACE(c.name);
        HWND control = Child(c.name);
        ASSERT_NE(control, nullptr);
        RECT place{};
        GetWindowRect(control, &place);
        // GetWindowRect answers in screen coordinates; the rectangle is mapped as two points into
        // the window's client area, where the expected places are measured.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
        EXPECT_EQ(place.left, Pixels(c.left, dpiX_));
        EXPECT_EQ(place.top, Pixels(c.top, dpiY_));
        EXPECT_EQ(place.right - place.left, Pixels(c.width, dpiX_));
        EXPECT_EQ(place.bottom - place.top, Pixels(c.height, dpiY_));
        const std::string kind = c.kind;
        EXPECT_EQ(ClassOf(control), kind == "label" ? L"static"
                                    : kind == "box" ? L"edit"
                                                    : L"button");
        // The text of an edit control is its content, not a caption, so boxes are left out.
        if (kind != "box") {
            EXPECT_EQ(TextOf(control), c.caption);
        }
    }
}

TEST_F(Win32SettingsWindowTest, FocusRunsDownTheLeftColumnThenTheRightThenTheButtons) {
    HWND window = window_->Handle();
    HWND at = Child(kFocusOrder[0]);
    for (std::size_t i = 1; i < std::size(kFocusOrder); ++i) {
        // Asks for the next tab stop without moving the focus. Each step starts from the control
        // really found, not the expected one.
        at = GetNextDlgTabItem(window, at, FALSE);
        EXPECT_EQ(at, Child(kFocusOrder[i])) << "after " << kFocusOrder[i - 1];
    }
    EXPECT_EQ(GetNextDlgTabItem(window, at, FALSE), Child(kFocusOrder[0])) << "round again";
}

TEST_F(Win32SettingsWindowTest, PasswordIsMaskedAndTheOtherBoxesAreNot) {
    for (const Control& c : kControls) {
        if (std::string(c.kind) != "box") continue;
        const bool masked = (GetWindowLongW(Child(c.name), GWL_STYLE) & ES_PASSWORD) != 0;
        EXPECT_EQ(masked, std::string(c.name) == "TxtPassword") << c.name;
    }
}

TEST_F(Win32SettingsWindowTest, ShowPutsTheFormsTextsInAndContinueRunsWithWhatTheBoxesHold) {
    form_->txtInputTable = "Old input";
    form_->TxtPassword = "Käse";
    // No box is typed over for this value or the password below: both must reach the run from the
    // form as it was shown.
    form_->statusFile = "C:/runs/TRVL42.txt";
    window_->Show(*form_);
    EXPECT_TRUE(IsWindowVisible(window_->Handle()));
    EXPECT_EQ(TextOf(Child("txtInputTable")), "Old input");
    EXPECT_EQ(TextOf(Child("TxtPassword")), "Käse");

    const char* typed[][2] = {
        {"txtInputTable", "Src"},    {"txtOutputTable", "Ebenenä"}, {"txtIncludeParents", "True"},
        {"txtDepth", "3"},           {"txtChildColumn", "Code"},    {"txtParentColumn", "Parent"},
        {"txtServerName", "sqlite"}, {"txtDatabase", "a b.db"},     {"txtTrusted", "true"},
    };
    for (const auto& [box, text] : typed) SetWindowTextW(Child(box), WideText(text).c_str());
    // SendMessageW returns only after the click has been handled, so the run is already recorded
    // and no message loop is needed.
    SendMessageW(Child("cmdContinue"), BM_CLICK, 0, 0);

    // Asserted, since front() on an empty vector is undefined.
    ASSERT_EQ(runs_.size(), 1u);
    const RunSettings& run = runs_.front();
    EXPECT_EQ(run.StatusFile, "C:/runs/TRVL42.txt");
    EXPECT_EQ(run.InputTable, "Src");
    EXPECT_EQ(run.OutputTable, "Ebenenä");
    EXPECT_TRUE(run.IncludeParents);
    EXPECT_EQ(run.LevelCount, 3);
    EXPECT_EQ(run.Database, "a b.db");
    EXPECT_EQ(run.Password, "Käse");
    EXPECT_TRUE(endings_.empty());
}

TEST_F(Win32SettingsWindowTest, ExitAndClosingEndTheProgramWithoutARun) {
    window_->Show(*form_);
    SendMessageW(Child("cmdExit"), BM_CLICK, 0, 0);
    // The window must still exist after cmdExit for this message to add the second ending.
    SendMessageW(window_->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(endings_.size(), 2u);
    EXPECT_TRUE(runs_.empty());
}

}  // namespace
}  // namespace levelizer
