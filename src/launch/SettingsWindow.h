#pragma once

namespace levelizer {

class frmMain;

// The visible face of frmMain: thirteen text boxes that show the form's setting texts and the
// Continue and Exit buttons. The form owns the texts; the window shows them and, on Continue,
// writes what it holds back into the form before the form runs.
class SettingsWindow {
public:
    virtual ~SettingsWindow() = default;
    // Makes the window visible, showing the form's texts as they stand.
    virtual void Show(frmMain& form) = 0;
};

}  // namespace levelizer
