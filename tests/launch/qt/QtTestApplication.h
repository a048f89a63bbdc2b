#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <vector>

namespace levelizer::testing {

// The one QApplication of a test process, created on first use. It is left to the end of the
// process on purpose: Qt does not survive a second application in one process. Tests run on
// the offscreen platform (CTest sets it; a hand run gets it here) so nothing appears on a desk.
inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "tests_launch";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        return new QApplication(argc, argv);
    }();
    return *application;
}

// Plays the person in front of a modal message box: every box that comes up while this object
// lives is looked at, remembered and closed with its OK button.
class MessageBoxCloser {
public:
    struct SeenBox {
        QString text;
        QString caption;
        QMessageBox::Icon icon;
        Qt::TextFormat textFormat;
        QMessageBox::StandardButtons buttons;
        int buttonCount;
        QPointer<QWidget> owner;
        bool ownerVisible;
        std::optional<Qt::CursorShape> pointer;  // the override cursor while the box is up
    };

    MessageBoxCloser() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { CloseOpenBox(); });
        timer_.start();
    }

    const std::vector<SeenBox>& seen() const { return seen_; }

private:
    void CloseOpenBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        const QCursor* pointer = QApplication::overrideCursor();
        QWidget* owner = box->parentWidget();
        seen_.push_back({box->text(), box->windowTitle(), box->icon(), box->textFormat(),
                         box->standardButtons(), static_cast<int>(box->buttons().size()), owner,
                         owner && owner->isVisible(),
                         pointer ? std::optional(pointer->shape()) : std::nullopt});
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->reject();  // a box without OK is a fault the test reports; it must not hang
        }
    }

    QTimer timer_;
    std::vector<SeenBox> seen_;
};

}  // namespace levelizer::testing
