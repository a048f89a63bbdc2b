#include "platform/qt/QtUserInterface.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QString>
#include <QWidget>

namespace levelizer {

namespace {

// The box stands over the program's window when one is visible, so that it is centred on it
// and a window manager keeps it on top; without a visible window it is centred on the screen.
QWidget* OwnerWindow() {
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !qobject_cast<QMessageBox*>(widget)) return widget;
    }
    return nullptr;
}

}  // namespace

QtUserInterface::~QtUserInterface() {
    SetBusy(false);
}

void QtUserInterface::ShowBox(const std::string& text, const std::string& caption,
                              MessageIcon icon) {
    QMessageBox box(
        icon == MessageIcon::Critical ? QMessageBox::Critical : QMessageBox::Information,
        QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok,
        OwnerWindow());
    // Messages quote switch names, values and database texts from outside: they are shown as
    // they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    // A box that comes up during a run must not look busy: the person is asked to act.
    if (busy_) QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy_) QApplication::restoreOverrideCursor();
}

void QtUserInterface::SetBusy(bool busy) {
    if (busy == busy_) return;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
    busy_ = busy;
}

}  // namespace levelizer
