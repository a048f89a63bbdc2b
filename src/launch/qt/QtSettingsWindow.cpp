#include "launch/qt/QtSettingsWindow.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QString>
#include <algorithm>
#include <string>
#include <vector>

#include "launch/SettingsWindowLayout.h"
#include "launch/Twips.h"
#include "launch/frmMain.h"
#include "launch/qt/LevelizerIcon.h"

namespace levelizer {

namespace {

// The platform's default font may be wider than the one the layout was drawn for; a caption
// that would be cut off in its place is set a little smaller instead, so that it reads whole
// and the layout stays as it is.
void FitCaption(QLabel* label) {
    QFont font = label->font();
    const int width = label->contentsRect().width();
    while (QFontMetrics(font).horizontalAdvance(label->text()) > width && font.pointSizeF() > 6.0) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    if (font != label->font()) label->setFont(font);
}

QWidget* MakeControl(const ControlLayout& control, QWidget* window) {
    const QString caption = QString::fromUtf8(control.caption);
    switch (control.kind) {
        case ControlKind::Label: {
            auto* label = new QLabel(caption, window);
            label->setTextFormat(Qt::PlainText);
            // The label sits a little lower than its box; with its text at the top the two
            // texts stand on one line.
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case ControlKind::TextBox: {
            auto* box = new QLineEdit(window);
            if (std::string_view(control.name) == kPasswordBox) {
                box->setEchoMode(QLineEdit::Password);
            }
            return box;
        }
        case ControlKind::Button: {
            auto* button = new QPushButton(caption, window);
            // Neither button answers Return or Escape: only a click runs or ends anything.
            button->setAutoDefault(false);
            button->setDefault(false);
            return button;
        }
    }
    return nullptr;
}

}  // namespace

QtSettingsWindow::QtSettingsWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromUtf8(kWindowCaption));
    setWindowIcon(LevelizerIcon());

    const QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
    const double dpiX = display ? display->logicalDotsPerInchX() : 96.0;
    const double dpiY = display ? display->logicalDotsPerInchY() : 96.0;
    setFixedSize(TwipsToPixels(kClientWidthTwips, dpiX), TwipsToPixels(kClientHeightTwips, dpiY));

    std::vector<std::pair<int, QWidget*>> focusOrder;
    for (const ControlLayout& control : kSettingsControls) {
        QWidget* widget = MakeControl(control, this);
        widget->setObjectName(QString::fromUtf8(control.name));
        widget->setGeometry(TwipsToPixels(control.left, dpiX), TwipsToPixels(control.top, dpiY),
                            TwipsToPixels(control.width, dpiX),
                            TwipsToPixels(control.height, dpiY));
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            FitCaption(label);
        } else {
            focusOrder.emplace_back(control.tabIndex, widget);
        }
    }
    std::sort(focusOrder.begin(), focusOrder.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < focusOrder.size(); ++i) {
        setTabOrder(focusOrder[i - 1].second, focusOrder[i].second);
    }
    if (!focusOrder.empty()) focusOrder.front().second->setFocus();

    connect(findChild<QPushButton*>(QStringLiteral("cmdContinue")), &QPushButton::clicked, this,
            [this] { Continue(); });
    connect(findChild<QPushButton*>(QStringLiteral("cmdExit")), &QPushButton::clicked, this,
            [this] { Exit(); });
}

void QtSettingsWindow::Show(frmMain& form) {
    form_ = &form;
    CopyTextsFromForm();
    const bool centre = !centred_;
    // Placed before it appears, so it does not jump; placed again once shown, when the size of
    // the frame around it is known (at once on most platforms).
    if (centre) CentreOnScreen();
    show();
    if (centre) CentreOnScreen();
    centred_ = true;
    raise();
    activateWindow();
}

void QtSettingsWindow::CopyTextsFromForm() {
    for (const SettingText& binding : kSettingTexts) {
        auto* box = findChild<QLineEdit*>(QString::fromUtf8(binding.name));
        box->setText(QString::fromStdString(form_->*binding.text));
    }
}

void QtSettingsWindow::CopyTextsToForm() {
    for (const SettingText& binding : kSettingTexts) {
        const auto* box = findChild<QLineEdit*>(QString::fromUtf8(binding.name));
        form_->*binding.text = box->text().toStdString();
    }
}

void QtSettingsWindow::CentreOnScreen() {
    const QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!display) return;
    // move() places the frame, so the frame is what is centred.
    QRect placed = frameGeometry();
    placed.moveCenter(display->availableGeometry().center());
    if (placed.topLeft() != pos()) move(placed.topLeft());
}

void QtSettingsWindow::Continue() {
    if (!form_) return;
    CopyTextsToForm();
    form_->cmdContinue_Click();
}

void QtSettingsWindow::Exit() {
    if (!form_) return;
    form_->cmdExit_Click();
}

}  // namespace levelizer
