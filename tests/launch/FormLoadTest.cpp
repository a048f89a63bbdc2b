/*
 * Drives frmMain through its load and its two button handlers, with the run, the window, the user
 * interface and the program's end replaced by recorders. A test builds a form from a command line,
 * calls a handler, then looks at what reached run_, window_, ui_ and endedWith_. An accepted
 * switch makes the load gather settings and run without the window; otherwise the window and a
 * startup message appear. Several tests also read a real status file in a temporary folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "launch/SettingsWindow.h"
#include "launch/frmMain.h"
#include "platform/Error.h"
#include "platform/ExpectError.h"
#include "platform/RecordingUserInterface.h"
#include "platform/SingleByteTextFile.h"
#include "portable/TestFolder.h"

namespace levelizer {
namespace {

using testing::ExpectError;

namespace fs = std::filesystem;

// Stands in for the run driver: remembers what it was given and reports the outcome it is told.
struct FakeRun {
    std::vector<RunSettings> calls;
    bool succeeds = true;
    // The closure keeps a pointer to this object, so the FakeRun must outlive the form that holds
    // it. It reads succeeds at the moment of the call, so a test can change the outcome between
    // two clicks.
    frmMain::ConversionRunner Runner() {
        return [this](const RunSettings& s) {
            calls.push_back(s);
            return succeeds;
        };
    }
};

class FakeWindow : public SettingsWindow {
public:
    void Show(frmMain& form) override {
        shown++;
        inputTableWhenShown = form.txtInputTable;
    }
    int shown = 0;
    std::string inputTableWhenShown;
};

class FormLoad : public ::testing::Test {
protected:
    void SetUp() override { folder_ = testing::MakeTemporaryFolder("levelizer-launch"); }
    void TearDown() override { fs::remove_all(folder_); }

    // Each call destroys the form before it, so a reference from an earlier call must not be used
    // again. run_, window_ and ui_ carry over between calls, so loops reset what they count.
    frmMain& Form(const std::string& text) {
        form_ = std::make_unique<frmMain>(text, run_.Runner());
        form_->AttachWindow(&window_);
        form_->SetProgramEnder([this](int status) { endedWith_ = status; });
        return *form_;
    }
    // The switch N for a status file in the test's folder.
    std::string StatusSwitch() const { return "/N \"" + testing::Utf8Path(folder_) + "/@7\""; }
    std::string StatusPath() const { return testing::Utf8Path(folder_ / "TRVL7.txt"); }
    // A file that cannot be opened reads as an empty text, so a comparison with FAILURE also
    // proves that the file exists.
    std::string StatusContents() const {
        std::ifstream in(StatusPath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path folder_;
    ScopedRecordingUserInterface ui_;
    FakeRun run_;
    FakeWindow window_;
    std::optional<int> endedWith_;
    // Declared last so that it is destroyed first, while the run_, window_ and endedWith_ that it
    // refers to still exist.
    std::unique_ptr<frmMain> form_;
};

// Four letters appear in both cases with different meanings, so a switch read without regard to
// case would fail here: /p fills ParentColumn while /P fills Password. The booleans, in contrast,
// accept False and TRUE alike.
TEST_F(FormLoad, SwitchRoadPassesTheFourteenValuesInOrder) {
    frmMain& form = Form(StatusSwitch() +
                         " /i Src /o Dst /n False /l 3 /c Code /p ParentCode /d \" Name \" /t Ctx "
                         "/S server /D Finance /T TRUE /U sa /P pw");
    EXPECT_EQ(form.Form_Load(), 0);
    ASSERT_EQ(run_.calls.size(), 1u);
    const RunSettings& s = run_.calls[0];
    EXPECT_EQ(s.StatusFile, StatusPath());
    EXPECT_EQ(s.InputTable, "Src");
    EXPECT_EQ(s.OutputTable, "Dst");
    EXPECT_FALSE(s.IncludeParents);
    EXPECT_EQ(s.LevelCount, 3);
    EXPECT_EQ(s.ChildColumn, "Code");
    EXPECT_EQ(s.ParentColumn, "ParentCode");
    EXPECT_EQ(s.DescColumn, " Name ");  // strings reach the run unchanged
    EXPECT_EQ(s.ContextColumn, "Ctx");
    EXPECT_EQ(s.ServerName, "server");
    EXPECT_EQ(s.Database, "Finance");
    EXPECT_TRUE(s.Trusted);
    EXPECT_EQ(s.UserName, "sa");
    EXPECT_EQ(s.Password, "pw");
    EXPECT_EQ(window_.shown, 0);  // the window is never shown on this road
    EXPECT_TRUE(ui_->messages.empty());
    EXPECT_FALSE(endedWith_);
}

// The values are spelled differently here: 1 and 0 serve as booleans, and a depth of 2.5 reaches
// the run as 3. The run reports false, which Form_Load turns into 1.
TEST_F(FormLoad, OnlyARunThatSucceededEndsWithStatusZero) {
    run_.succeeds = false;
    EXPECT_EQ(Form(StatusSwitch() +
                   " /i Src /o Dst /n 1 /l 2.5 /c Code /p ParentCode /S sqlite /D h.db /T 0")
                  .Form_Load(),
              1);
    ASSERT_EQ(run_.calls.size(), 1u);
    EXPECT_TRUE(run_.calls[0].IncludeParents);
    EXPECT_EQ(run_.calls[0].LevelCount, 3);
    EXPECT_FALSE(run_.calls[0].Trusted);
}

// A setting left out stops the run before it starts, named by its switch; the number is that
// of the error the run met first before, and the status file, when named, says FAILURE.
TEST_F(FormLoad, SettingsLeftOutAreNamedByTheirSwitches) {
    // A lone blank, as in the second case, counts as left out. The third lacks two settings, so
    // its text has two lines, and its number is a type mismatch because an empty /n is no boolean.
    // /P is a switch in its own right, so no hint about case follows there; /I is none, and the
    // fourth text points to it.
    struct Case {
        std::string switches;
        ErrorNumber number;
        std::string text;
    } cases[] = {
        {"/i Src /o Dst /n 1 /l 3 /c C /p P /S sqlite /D h.db /T 1", Error::kFileAccess,
         "the status file is not set: give /N folder/@number"},
        {StatusSwitch() + " /i Src /o \" \" /n 1 /l 3 /c C /p P /S sqlite /D h.db /T 1",
         Error::kInvalidArgument, "the output table is not set: give /o table"},
        {StatusSwitch() + " /i Src /o Dst /l 3 /c C /P P /S sqlite /D h.db /T 1",
         Error::kTypeMismatch,
         "the include-parents setting is not set: give /n True or /n False\n"
         "the parent column is not set: give /p column"},
        {StatusSwitch() + " /I Src /o Dst /n 1 /l 3 /c C /p P /S sqlite /D h.db /T 1",
         Error::kInvalidArgument,
         "the input table is not set: give /i table (/I was given: switch names are "
         "case-sensitive)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches);
        try {
            Form(c.switches).Form_Load();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), c.number);
            EXPECT_EQ(e.Text(), c.text);
        }
    }
    EXPECT_TRUE(run_.calls.empty());
}

TEST_F(FormLoad, NoSwitchRoadShowsTheWindowBehindTheStartupMessage) {
    // None of these holds a switch with a value: the bare word does not become the input table,
    // and /i has nothing after it.
    for (const char* text : {"", "Src", "/i"}) {
        ui_->messages.clear();
        window_.shown = 0;
        EXPECT_EQ(Form(text).Form_Load(), 1) << text;
        EXPECT_EQ(window_.shown, 1) << text;
        EXPECT_EQ(window_.inputTableWhenShown, "");
        ASSERT_EQ(ui_->messages.size(), 1u) << text;
        EXPECT_EQ(ui_->messages[0].text,
                  "This program is only meant to be started from the Trevolan");
        EXPECT_EQ(ui_->messages[0].caption, "Trevolan - Levelizer");
        EXPECT_EQ(ui_->messages[0].icon, MessageIcon::Information);
    }
    EXPECT_TRUE(run_.calls.empty());
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(FormLoad, NoSwitchRoadWithoutAWindowStillShowsTheMessage) {
    form_ = std::make_unique<frmMain>("", run_.Runner());
    EXPECT_EQ(form_->Form_Load(), 1);
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].icon, MessageIcon::Information);
}

TEST_F(FormLoad, WrongArgumentsComeBeforeTheStartupMessage) {
    EXPECT_EQ(Form("/s x /I y").Form_Load(), 1);
    ASSERT_EQ(ui_->messages.size(), 3u);
    EXPECT_EQ(ui_->messages[0].text, "Wrong argument in commandline: s with value x");
    EXPECT_EQ(ui_->messages[1].text, "Wrong argument in commandline: I with value y");
    EXPECT_EQ(ui_->messages[2].icon, MessageIcon::Information);
    EXPECT_TRUE(run_.calls.empty());
}

TEST_F(FormLoad, GatheringFailureStopsWithItsKindAndNoRun) {
    // A switch left out stays an empty text, which converts to neither a number nor a boolean.
    // 32767 fits a signed 16-bit integer and still overflows, so the largest accepted depth lies
    // below it.
    struct Case {
        const char* switches;
        ErrorNumber number;
    } cases[] = {
        {"/i Src", Error::kTypeMismatch},           // n, l and T missing
        {"/n True /T True", Error::kTypeMismatch},  // l missing: empty depth
        {"/n True /l abc /T True", Error::kTypeMismatch},
        {"/n yes /l 3 /T True", Error::kTypeMismatch},
        {"/n True /l 3 /T no", Error::kTypeMismatch},
        {"/n True /l 32767 /T True", Error::kOverflow},
        {"/n True /l -32770 /T True", Error::kOverflow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches);
        ExpectError(c.number, [&] { Form(c.switches).Form_Load(); });
    }
    EXPECT_TRUE(run_.calls.empty());
    EXPECT_TRUE(fs::is_empty(folder_));  // without N no status file appears
}

TEST_F(FormLoad, GatheringFailureLeavesTheStatusFileAtFailure) {
    // An earlier run left "SUCCESS"; this run must not be read as a success.
    WriteWholeTextFile(StatusPath(), "SUCCESS");
    EXPECT_THROW(Form(StatusSwitch() + " /n True /l x /T True").Form_Load(), Error);
    EXPECT_EQ(StatusContents(), "FAILURE");
    EXPECT_TRUE(run_.calls.empty());

    // With the file gone, reading FAILURE afterwards shows that a failed load creates the file and
    // does not merely overwrite one.
    fs::remove(StatusPath());
    EXPECT_THROW(Form(StatusSwitch() + " /n True /l 40000 /T True").Form_Load(), Error);
    EXPECT_EQ(StatusContents(), "FAILURE");
}

// The folder named missing does not exist, so the status file cannot be written either. The error
// that leaves Form_Load must still be the type mismatch from /l x, not the later file error.
TEST_F(FormLoad, AStatusFileThatCannotBeWrittenKeepsTheGatheringError) {
    try {
        Form("/N \"" + testing::Utf8Path(folder_) + "/missing/@7\" /n True /l x /T True")
            .Form_Load();
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), Error::kTypeMismatch);
    }
}

// /N comes twice. The second value lacks the /@number part, so the load stops with an error and
// statusFile ends up empty; the good path given before it is not kept.
TEST_F(FormLoad, BadStatusSwitchStopsBeforeAnyRunAndWritesNothing) {
    WriteWholeTextFile(StatusPath(), "SUCCESS");
    try {
        Form(StatusSwitch() + " /N nowhere /n True /l 3 /T True").Form_Load();
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), Error::kInvalidArgument);
    }
    EXPECT_TRUE(run_.calls.empty());
    EXPECT_EQ(form_->statusFile, "");
    EXPECT_EQ(StatusContents(), "SUCCESS");  // untouched: no status file is named
    EXPECT_EQ(window_.shown, 0);
}

TEST_F(FormLoad, ErrorsOfTheRunAreNotCaughtByTheLoadHandler) {
    form_ = std::make_unique<frmMain>("/n 1 /l 1 /T 1", [](const RunSettings&) -> bool {
        throw Error(Error::kInvalidUseOfNull, "the column Parent1 holds a null");
    });
    EXPECT_THROW(form_->Form_Load(), Error);
}

// Only the input table and the three converted texts are set, yet both clicks reach the run: the
// check for settings left out, which stops a load from switches, does not apply here. As a
// boolean, -1 reads as true.
TEST_F(FormLoad, ContinueRunsWithTheTextsAsTheWindowHoldsThem) {
    frmMain& form = Form("");
    form.txtInputTable = "Typed";
    form.txtIncludeParents = "false";
    form.txtDepth = "5";
    form.txtTrusted = "-1";
    form.cmdContinue_Click();
    form.cmdContinue_Click();
    ASSERT_EQ(run_.calls.size(), 2u);
    EXPECT_EQ(run_.calls[1].InputTable, "Typed");
    EXPECT_EQ(run_.calls[1].LevelCount, 5);
    EXPECT_TRUE(run_.calls[1].Trusted);
    EXPECT_FALSE(endedWith_);  // the window stays open
}

TEST_F(FormLoad, ContinueShowsAGatheringErrorInsteadOfThrowing) {
    WriteWholeTextFile(StatusPath(), "SUCCESS");
    frmMain& form = Form("");
    form.statusFile = StatusPath();
    form.txtIncludeParents = "True";
    form.txtDepth = "three";
    form.txtTrusted = "True";
    EXPECT_NO_THROW(form.cmdContinue_Click());
    EXPECT_TRUE(run_.calls.empty());
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].icon, MessageIcon::Critical);
    EXPECT_NE(ui_->messages[0].text.find("13"), std::string::npos) << ui_->messages[0].text;
    EXPECT_NE(ui_->messages[0].text.find("Type mismatch"), std::string::npos);
    EXPECT_EQ(StatusContents(), "FAILURE");
    EXPECT_FALSE(endedWith_);
}

TEST_F(FormLoad, ContinueShowsAnErrorThatEscapesTheRun) {
    form_ = std::make_unique<frmMain>("", [](const RunSettings&) -> bool {
        throw Error(Error::kDuplicateKey, "the key 'A' is already in the collection");
    });
    // All three texts must convert, or gathering would fail before the run is called; 1 is valid
    // both as a boolean and as a depth.
    form_->txtIncludeParents = form_->txtDepth = form_->txtTrusted = "1";
    EXPECT_NO_THROW(form_->cmdContinue_Click());
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_NE(ui_->messages[0].text.find("the key 'A'"), std::string::npos);
}

// The ender only records the status and returns, so one form can take several exits. The status
// follows the latest run: 1 before any run, 0 after a success, and 1 again after a failure that
// follows it.
TEST_F(FormLoad, ExitEndsAtOnceWithTheOutcomeOfTheLastRun) {
    frmMain& form = Form("");
    form.cmdExit_Click();
    EXPECT_EQ(endedWith_, 1);  // nothing ran

    form.txtIncludeParents = form.txtDepth = form.txtTrusted = "1";
    form.cmdContinue_Click();
    form.cmdExit_Click();
    EXPECT_EQ(endedWith_, 0);

    run_.succeeds = false;
    form.cmdContinue_Click();
    form.cmdExit_Click();
    EXPECT_EQ(endedWith_, 1);
}

}  // namespace
}  // namespace levelizer
