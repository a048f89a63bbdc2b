#pragma once

#include <QWidget>

#include "launch/SettingsWindow.h"

class QLineEdit;
class QPushButton;

namespace levelizer {

// The settings window drawn with Qt Widgets: labels, text boxes and buttons placed where the
// layout table puts them, in twips converted through the screen's resolution. It is a view of
// the form's setting texts and keeps none of its own: Show copies them in, Continue copies the
// boxes back before the form runs, Exit leaves the ending to the form.
class QtSettingsWindow : public QWidget, public SettingsWindow {
public:
    explicit QtSettingsWindow(QWidget* parent = nullptr);

    void Show(frmMain& form) override;

private:
    void CopyTextsFromForm();
    void CopyTextsToForm();
    void CentreOnScreen();
    void Continue();
    void Exit();

    frmMain* form_ = nullptr;
    bool centred_ = false;
};

}  // namespace levelizer
