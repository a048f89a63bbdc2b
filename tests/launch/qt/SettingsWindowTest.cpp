/*
 * Checks the real Qt window against a table of its controls and against frmMain, using simulated
 * keys and clicks where input matters. Show copies the form's texts into the boxes, and Continue
 * copies the boxes back before the run, so tests compare both sides. The form's runs and the
 * program's end only append to runs_ and endings_, which lets a test go on after a click. The last
 * test goes through Form_Load with a real message box.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "launch/SettingsWindowExpectations.h"
#include "launch/frmMain.h"
#include "launch/qt/QtSettingsWindow.h"
#include "launch/qt/QtTestApplication.h"
#include "platform/RecordingUserInterface.h"
#include "platform/qt/QtUserInterface.h"

namespace levelizer {
namespace {

using testing::MessageBoxCloser;
using testing::TestApplication;

// Pairs a text box's object name with the frmMain field it shows. The pointer to member is applied
// to a form with .*, so one loop can fill all the fields.
struct BoxText {
    const char* box;
    std::string frmMain::*text;
};

// A box left out here would go unchecked in the loops below, without a failure. The names must
// match the widgets' object names exactly, including the capital T of the last two.
const BoxText kBoxTexts[] = {
    {"txtInputTable", &frmMain::txtInputTable},
    {"txtOutputTable", &frmMain::txtOutputTable},
    {"txtIncludeParents", &frmMain::txtIncludeParents},
    {"txtDepth", &frmMain::txtDepth},
    {"txtChildColumn", &frmMain::txtChildColumn},
    {"txtParentColumn", &frmMain::txtParentColumn},
    {"txtDescColumn", &frmMain::txtDescColumn},
    {"txtContextColumn", &frmMain::txtContextColumn},
    {"txtServerName", &frmMain::txtServerName},
    {"txtDatabase", &frmMain::txtDatabase},
    {"txtTrusted", &frmMain::txtTrusted},
    {"TxtUserName", &frmMain::TxtUserName},
    {"TxtPassword", &frmMain::TxtPassword},
};

// A twip is 1/1440 inch, so the screen's dots per inch give the pixels. 8505 twips are 567 pixels
// at 96 dpi, and 708.75 at 120 dpi, which rounds to 709.
int Pixels(int twips, double dpi) {
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

class SettingsWindowTest : public ::testing::Test {
protected:
    // A form whose runs and end are only recorded.
    frmMain& Form() {
        // Built on first use and then kept, so texts that a test sets before Show are on the same
        // form that the window reads.
        if (!form_) {
            form_.emplace("", [this](const RunSettings& settings) {
                runs_.push_back(settings);
                return true;
            });
            form_->SetProgramEnder([this](int status) { endings_.push_back(status); });
        }
        return *form_;
    }

    template <typename T>
    T* Child(const char* name) {
        return window_.findChild<T*>(QString::fromUtf8(name));
    }

    // Keyboard focus depends on an active window, and activation arrives only while events are
    // processed, hence the wait.
    void ShowAndActivate() {
        window_.Show(Form());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }

    // Members are built in the order of their declaration, so this one must stay above window_; Qt
    // aborts the process when a widget is made without a QApplication.
    QApplication& application_ = TestApplication();  // before any widget
    QtSettingsWindow window_;
    std::optional<frmMain> form_;
    std::vector<RunSettings> runs_;
    std::vector<int> endings_;
};

TEST_F(SettingsWindowTest, EveryControlHasItsCaptionPlaceAndSize) {
    const QScreen* screen = window_.screen();
    const double dpiX = screen->logicalDotsPerInchX();
    const double dpiY = screen->logicalDotsPerInchY();
    EXPECT_EQ(window_.windowTitle(), QStringLiteral("Trevolan - Levelizer"));
    EXPECT_EQ(window_.size(), QSize(Pixels(8505, dpiX), Pixels(3705, dpiY)));
    EXPECT_EQ(window_.minimumSize(), window_.maximumSize()) << "the client area is fixed";

    for (const Control& c : kControls) {
        SCOPED_TRACE(c.name);
        auto* widget = Child<QWidget>(c.name);
        ASSERT_NE(widget, nullptr);
        // Geometry is relative to the parent, so the places in the table hold only if the control
        // sits directly in the window.
        EXPECT_EQ(widget->parentWidget(), &window_);
        EXPECT_EQ(widget->geometry(), QRect(Pixels(c.left, dpiX), Pixels(c.top, dpiY),
                                            Pixels(c.width, dpiX), Pixels(c.height, dpiY)));
        const std::string kind = c.kind;
        if (kind == "label") {
            auto* label = qobject_cast<QLabel*>(widget);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text().toStdString(), c.caption);
            EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
            // A label cuts off text that is too wide without any sign, so the caption is measured
            // in the label's own font.
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()),
                      label->contentsRect().width())
                << "the caption reads whole";
        } else if (kind == "box") {
            auto* box = qobject_cast<QLineEdit*>(widget);
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->text().isEmpty());
        } else {
            auto* button = qobject_cast<QPushButton*>(widget);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text().toStdString(), c.caption);
            // In a dialog, Return in a text box clicks a default or autoDefault button, which
            // would start a run or end the program by accident.
            EXPECT_FALSE(button->isDefault());
            EXPECT_FALSE(button->autoDefault());
        }
    }
}

// These numbers do not go through Pixels, so they also catch a wrong formula there. They hold only
// at 96 dpi, where 1440 / 96 gives 15 twips to a pixel.
TEST_F(SettingsWindowTest, FifteenTwipsMakeAPixelAtNinetySixDotsPerInch) {
    if (window_.screen()->logicalDotsPerInchX() != 96.0) GTEST_SKIP() << "screen is not 96 dpi";
    EXPECT_EQ(window_.size(), QSize(567, 247));
    EXPECT_EQ(Child<QWidget>("txtInputTable")->geometry(), QRect(120, 5, 177, 24));
    EXPECT_EQ(Child<QWidget>("cmdExit")->geometry(), QRect(485, 215, 76, 25));
}

TEST_F(SettingsWindowTest, FocusRunsDownTheLeftColumnThenTheRightThenTheButtons) {
    ShowAndActivate();
    std::vector<std::string> visited;
    // One pass more than the list has entries, because the name is read before Tab is pressed: the
    // extra pass sees where the last Tab led.
    for (std::size_t i = 0; i < std::size(kFocusOrder) + 1; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        visited.push_back(focus->objectName().toStdString());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    std::vector<std::string> expected(std::begin(kFocusOrder), std::end(kFocusOrder));
    expected.push_back(kFocusOrder[0]);  // and round again
    EXPECT_EQ(visited, expected);
}

TEST_F(SettingsWindowTest, PasswordIsMaskedAndTheOtherBoxesAreNot) {
    for (const BoxText& b : kBoxTexts) {
        auto* box = Child<QLineEdit>(b.box);
        box->setText(QStringLiteral("s3cret"));
        const bool masked = std::string(b.box) == "TxtPassword";
        EXPECT_EQ(box->echoMode() == QLineEdit::Password, masked) << b.box;
        EXPECT_EQ(box->displayText().contains(QStringLiteral("s3cret")), !masked) << b.box;
    }
}

TEST_F(SettingsWindowTest, ShowPutsTheFormsTextsIntoTheBoxesAndCentresTheWindow) {
    // Each text contains the name of its own box, so two boxes wired to each other's fields would
    // be noticed.
    for (const BoxText& b : kBoxTexts) Form().*b.text = std::string("from ") + b.box;
    window_.Show(Form());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    EXPECT_TRUE(window_.isVisible());
    for (const BoxText& b : kBoxTexts) {
        EXPECT_EQ(Child<QLineEdit>(b.box)->text().toStdString(), std::string("from ") + b.box);
    }
    const QPoint centre = window_.screen()->availableGeometry().center();
    EXPECT_LE((window_.frameGeometry().center() - centre).manhattanLength(), 1);
}

TEST_F(SettingsWindowTest, ContinueRunsWithWhatTheWindowHoldsAndStaysOpen) {
    // The status file has no box, so it must reach the run from the form itself. Old is there to
    // be replaced, which shows that the run takes what the boxes hold.
    Form().statusFile = "/runs/TRVL42.txt";
    Form().txtInputTable = "Old";
    ShowAndActivate();
    const char* typed[][2] = {
        {"txtInputTable", "Src"},         {"txtOutputTable", "Dst"},
        {"txtIncludeParents", "True"},    {"txtDepth", "3"},
        {"txtChildColumn", "Code"},       {"txtParentColumn", "Parent"},
        {"txtDescColumn", "Desc"},        {"txtContextColumn", "Ctx"},
        {"txtServerName", "db1"},         {"txtDatabase", "Sales"},
        {"txtTrusted", "false"},          {"TxtUserName", "ann"},
        {"TxtPassword", "pw with blank"},
    };
    for (const auto& [box, text] : typed) {
        auto* edit = Child<QLineEdit>(box);
        // keyClicks inserts at the cursor, so without this Old would stay in the text.
        edit->clear();
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }
    QTest::mouseClick(Child<QPushButton>("cmdContinue"), Qt::LeftButton);

    ASSERT_EQ(runs_.size(), 1u);
    const RunSettings& run = runs_.front();
    EXPECT_EQ(run.StatusFile, "/runs/TRVL42.txt");
    EXPECT_EQ(run.InputTable, "Src");
    EXPECT_EQ(run.OutputTable, "Dst");
    EXPECT_TRUE(run.IncludeParents);
    EXPECT_EQ(run.LevelCount, 3);
    EXPECT_EQ(run.ChildColumn, "Code");
    EXPECT_EQ(run.ParentColumn, "Parent");
    EXPECT_EQ(run.DescColumn, "Desc");
    EXPECT_EQ(run.ContextColumn, "Ctx");
    EXPECT_EQ(run.ServerName, "db1");
    EXPECT_EQ(run.Database, "Sales");
    EXPECT_FALSE(run.Trusted);
    EXPECT_EQ(run.UserName, "ann");
    EXPECT_EQ(run.Password, "pw with blank");
    EXPECT_EQ(Form().txtInputTable, "Src") << "the form holds what the window held";
    EXPECT_TRUE(window_.isVisible());
    EXPECT_TRUE(endings_.empty());
}

TEST_F(SettingsWindowTest, ExitEndsTheProgramWithoutARun) {
    ShowAndActivate();
    QTest::mouseClick(Child<QPushButton>("cmdExit"), Qt::LeftButton);
    EXPECT_EQ(endings_.size(), 1u);
    EXPECT_TRUE(runs_.empty());
}

TEST_F(SettingsWindowTest, ReturnAndEscapeInABoxNeitherRunNorEndNorClose) {
    // These three texts must convert. Otherwise a run set off by a key would already fail while
    // gathering, and runs_ would be empty even though the key had worked.
    Form().txtIncludeParents = "True";
    Form().txtDepth = "3";
    Form().txtTrusted = "True";
    ShowAndActivate();
    for (const char* name : {"txtDepth", "TxtPassword"}) {
        auto* box = Child<QWidget>(name);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Enter);
        QTest::keyClick(box, Qt::Key_Escape);
    }
    EXPECT_TRUE(runs_.empty());
    EXPECT_TRUE(endings_.empty());
    EXPECT_TRUE(window_.isVisible());
}

TEST_F(SettingsWindowTest, IconHasA32AndA16ImageOfSixteenColoursAtMost) {
    const QIcon icon = window_.windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const QSize size : {QSize(32, 32), QSize(16, 16)}) {
        SCOPED_TRACE(size.width());
        EXPECT_TRUE(sizes.contains(size));
        const QImage image = icon.pixmap(size).toImage();
        EXPECT_EQ(image.size(), size);
        // The set keeps each value once, alpha included, so a transparent background counts as one
        // of the colours.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
        }
        EXPECT_LE(colours.size(), 16);
        EXPECT_GE(colours.size(), 4) << "a picture, not a blank";
    }
}

TEST_F(SettingsWindowTest, NoSwitchRoadShowsTheEmptyWindowBehindTheStartupMessage) {
    // The installed interface outlasts this test, so the previous one is kept and put back before
    // the first ASSERT, which could leave the test early.
    auto previous = InstallUserInterface(std::make_unique<QtUserInterface>());
    Form().AttachWindow(&window_);
    int status;
    std::vector<MessageBoxCloser::SeenBox> seen;
    {
        // Must exist before Form_Load, which does not return until the message box is closed. The
        // box runs its own event loop, in which the closer's timer fires and clicks OK. The list
        // is copied out because the closer ends with this block.
        MessageBoxCloser closer;
        status = Form().Form_Load();
        seen = closer.seen();
    }
    InstallUserInterface(std::move(previous));

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.front().text.toStdString(),
              "This program is only meant to be started from the Trevolan");
    EXPECT_EQ(seen.front().caption.toStdString(), "Trevolan - Levelizer");
    EXPECT_EQ(seen.front().icon, QMessageBox::Information);
    EXPECT_EQ(seen.front().owner.data(), &window_) << "the message stands over the window";
    EXPECT_TRUE(seen.front().ownerVisible);
    for (const BoxText& b : kBoxTexts) EXPECT_TRUE(Child<QLineEdit>(b.box)->text().isEmpty());
    EXPECT_NE(status, 0);
    EXPECT_TRUE(runs_.empty());
}

}  // namespace
}  // namespace levelizer
