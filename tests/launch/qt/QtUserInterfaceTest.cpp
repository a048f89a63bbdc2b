/*
 * Checks the message boxes and the busy pointer of QtUserInterface on a real QApplication. A
 * MessageBoxCloser records and closes each box while ShowMessage waits for it, and the tests then
 * examine the record. Pointer checks read the application's override cursor, which is state shared
 * by the whole process, so each test has to leave it clear for the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QWidget>
#include <memory>

#include "launch/qt/QtTestApplication.h"
#include "platform/qt/QtUserInterface.h"

namespace levelizer {
namespace {

using testing::MessageBoxCloser;
using testing::TestApplication;

class QtUserInterfaceTest : public ::testing::Test {
protected:
    // Widgets and cursors need an application, so it is created here before the first test body
    // and reused afterwards.
    void SetUp() override { TestApplication(); }
    void TearDown() override {
        // A failed test must not leave its pointer to the next one.
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }

    // Empty when no override cursor is set, which differs from an override with the normal arrow.
    static std::optional<Qt::CursorShape> Pointer() {
        const QCursor* cursor = QApplication::overrideCursor();
        return cursor ? std::optional(cursor->shape()) : std::nullopt;
    }
};

TEST_F(QtUserInterfaceTest, MessageBoxCarriesTextCaptionIconAndOneOkButton) {
    struct Case {
        const char* text;
        const char* caption;
        MessageIcon icon;
        QMessageBox::Icon shown;
    } cases[] = {
        {"This program is only meant to be started from the Trevolan", "Trevolan - Levelizer",
         MessageIcon::Information, QMessageBox::Information},
        {"Wrong argument in commandline: s with value x", "Trevolan - Levelizer",
         MessageIcon::Critical, QMessageBox::Critical},
        // Text from outside that looks like markup is shown as it is written.
        {"Wrong argument in commandline: <b>x</b> with value <img src=y>", "Levelizer",
         MessageIcon::Critical, QMessageBox::Critical},
    };
    for (const auto& c : cases) {
        QtUserInterface ui;
        // Must exist before ShowMessage, which returns only once the box is closed; the closer's
        // timer fires in the event loop of the box.
        MessageBoxCloser closer;
        ui.ShowMessage(c.text, c.caption, c.icon);
        // ASSERT rather than EXPECT, because front() on an empty list is undefined.
        ASSERT_EQ(closer.seen().size(), 1u) << c.text;
        const auto& box = closer.seen().front();
        EXPECT_EQ(box.text.toStdString(), c.text);
        EXPECT_EQ(box.caption.toStdString(), c.caption);
        EXPECT_EQ(box.icon, c.shown) << c.text;
        EXPECT_EQ(box.textFormat, Qt::PlainText) << c.text;
        EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok)) << c.text;
        EXPECT_EQ(box.buttonCount, 1) << c.text;
    }
}

TEST_F(QtUserInterfaceTest, MessageBoxStandsOverTheVisibleWindow) {
    QWidget window;
    window.resize(300, 200);
    // The window must be visible before the message is shown, since the box is expected to take it
    // as its parent.
    window.show();
    QtUserInterface ui;
    MessageBoxCloser closer;
    ui.ShowMessage("over the window", "Levelizer", MessageIcon::Information);
    ASSERT_EQ(closer.seen().size(), 1u);
    EXPECT_EQ(closer.seen().front().owner.data(), &window);
}

TEST_F(QtUserInterfaceTest, BusyPointerIsSetAndRestored) {
    QtUserInterface ui;
    ui.SetBusy(true);
    EXPECT_EQ(Pointer(), Qt::WaitCursor);
    // Saying busy twice must not need two restores.
    ui.SetBusy(true);
    ui.SetBusy(false);
    EXPECT_EQ(Pointer(), std::nullopt);
    // Restoring when not busy takes nobody's pointer away.
    QApplication::setOverrideCursor(Qt::CrossCursor);
    ui.SetBusy(false);
    EXPECT_EQ(Pointer(), Qt::CrossCursor);
    // Qt keeps override cursors on a stack: the wait pointer goes on top of the cross and comes
    // off again, leaving the cross. TearDown removes that one.
    ui.SetBusy(true);
    ui.SetBusy(false);
    EXPECT_EQ(Pointer(), Qt::CrossCursor);
}

TEST_F(QtUserInterfaceTest, BusyPointerIsRestoredWhenTheInterfaceGoes) {
    {
        // The scope ends while still busy, so the destructor alone has to take the wait pointer
        // away.
        QtUserInterface ui;
        ui.SetBusy(true);
    }
    EXPECT_EQ(Pointer(), std::nullopt);
}

TEST_F(QtUserInterfaceTest, MessageDuringARunShowsTheNormalPointerAndTheRunGoesOnBusy) {
    QtUserInterface ui;
    ui.SetBusy(true);
    {
        MessageBoxCloser closer;
        ui.ShowMessage("the insert command failed", "Levelizer", MessageIcon::Critical);
        ASSERT_EQ(closer.seen().size(), 1u);
        // The pointer was recorded while the box was up. An arrow is expected, not an empty value,
        // because the wait pointer would otherwise show over the box.
        EXPECT_EQ(closer.seen().front().pointer, Qt::ArrowCursor);
    }
    EXPECT_EQ(Pointer(), Qt::WaitCursor);
    ui.SetBusy(false);
    EXPECT_EQ(Pointer(), std::nullopt);
}

}  // namespace
}  // namespace levelizer
