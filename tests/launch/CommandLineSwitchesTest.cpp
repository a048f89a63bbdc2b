#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/StatusFiles.h"
#include "launch/frmMain.h"
#include "platform/Error.h"
#include "platform/ExpectError.h"
#include "platform/RecordingUserInterface.h"

namespace levelizer {
namespace {

using testing::ExpectError;

// Reads a command line into a fresh form, as the load handler does, recording every message.
class CommandLine : public ::testing::Test {
protected:
    // The reference is to the form held by form_, so it dangles once Read is called again: finish
    // with one result before asking for the next. form_ is set before the reading starts, so after
    // a throw the partly filled form can still be looked at through it.
    frmMain& Read(const std::string& text) {
        form_ = std::make_unique<frmMain>(text, [](const RunSettings&) {
            ADD_FAILURE() << "reading the command line must not run";
            return false;
        });
        form_->GetCommandLine();
        return *form_;
    }
    std::vector<std::string> MessageTexts() {
        std::vector<std::string> texts;
        for (const auto& m : ui_->messages) texts.push_back(m.text);
        return texts;
    }
    static std::string Wrong(const std::string& name, const std::string& value) {
        return "Wrong argument in commandline: " + name + " with value " + value;
    }

    ScopedRecordingUserInterface ui_;
    std::unique_ptr<frmMain> form_;
};

TEST_F(CommandLine, EveryNameSetsItsOwnText) {
    struct Case {
        const char* name;
        std::string frmMain::*text;
    } cases[] = {
        {"i", &frmMain::txtInputTable},     {"o", &frmMain::txtOutputTable},
        {"n", &frmMain::txtIncludeParents}, {"l", &frmMain::txtDepth},
        {"c", &frmMain::txtChildColumn},    {"p", &frmMain::txtParentColumn},
        {"d", &frmMain::txtDescColumn},     {"t", &frmMain::txtContextColumn},
        {"S", &frmMain::txtServerName},     {"D", &frmMain::txtDatabase},
        {"T", &frmMain::txtTrusted},        {"U", &frmMain::TxtUserName},
        {"P", &frmMain::TxtPassword},
    };
    for (const char* lead : {"/", "-"}) {
        for (const auto& c : cases) {
            frmMain& form = Read(std::string(lead) + c.name + " \"value of " + c.name + "\"");
            EXPECT_TRUE(form.switchApplied) << c.name;
            for (const auto& other : cases) {
                std::string expected =
                    other.text == c.text ? std::string("value of ") + c.name : "";
                EXPECT_EQ(form.*other.text, expected) << lead << c.name << " -> " << other.name;
            }
            EXPECT_EQ(form.statusFile, "");
        }
    }
    EXPECT_TRUE(ui_->messages.empty());
}

TEST_F(CommandLine, AFullHostCommandLine) {
    frmMain& form = Read(
        "/N C:\\Runs\\@42 /i Src /o Dst /n False /l 3 /c Code /p ParentCode /d Name /t Ctx "
        "/S server /D Finance /T True /U sa /P pw");
    EXPECT_EQ(form.statusFile, "C:\\Runs\\TRVL42.txt");
    EXPECT_EQ(form.txtInputTable, "Src");
    EXPECT_EQ(form.txtOutputTable, "Dst");
    EXPECT_EQ(form.txtIncludeParents, "False");
    EXPECT_EQ(form.txtDepth, "3");
    EXPECT_EQ(form.txtChildColumn, "Code");
    EXPECT_EQ(form.txtParentColumn, "ParentCode");
    EXPECT_EQ(form.txtDescColumn, "Name");
    EXPECT_EQ(form.txtContextColumn, "Ctx");
    EXPECT_EQ(form.txtServerName, "server");
    EXPECT_EQ(form.txtDatabase, "Finance");
    EXPECT_EQ(form.txtTrusted, "True");
    EXPECT_EQ(form.TxtUserName, "sa");
    EXPECT_EQ(form.TxtPassword, "pw");
    EXPECT_TRUE(ui_->messages.empty());
}

TEST_F(CommandLine, WhetherAnySwitchWasApplied) {
    struct Case {
        const char* text;
        bool applied;
    } cases[] = {
        {"", false},           {"/N", false},      {"/i", false},  {"Src", false},
        {"a b c", false},      {"/s x", false},    {"x /i", true}, {"/s x /i Src", true},
        {"/i Src /s x", true}, {"/i \"\"", false},  // "" gives no token: one token only
    };
    for (const auto& c : cases) EXPECT_EQ(Read(c.text).switchApplied, c.applied) << c.text;
}

TEST_F(CommandLine, UnknownNamesGetTheWrongArgumentMessage) {
    struct Case {
        const char* text;
        std::vector<std::string> messages;
    } cases[] = {
        {"/s x /i Src", {Wrong("s", "x")}},
        {"-ix y /i Src", {Wrong("ix", "y")}},
        {"/ y /i Src", {Wrong("", "y")}},
        {"/I a /o b /x", {Wrong("I", "a"), Wrong("x", "")}},
        {"/l -1", {Wrong("1", "")}},  // the value gets its own visit
        {"/l -1 /o Dst", {Wrong("1", "/o")}},
        {"/i /o", {}},  // /o is i's value and then applied itself
    };
    for (const auto& c : cases) {
        ui_->messages.clear();
        Read(c.text);
        EXPECT_EQ(MessageTexts(), c.messages) << c.text;
        for (const auto& m : ui_->messages) {
            EXPECT_EQ(m.caption, "Trevolan - Levelizer");
            EXPECT_EQ(m.icon, MessageIcon::Critical);
        }
    }
}

TEST_F(CommandLine, WrongArgumentChangesNothing) {
    frmMain& form = Read("/s x /I y");
    EXPECT_FALSE(form.switchApplied);
    EXPECT_EQ(form.txtServerName, "");
    EXPECT_EQ(form.txtInputTable, "");
    EXPECT_EQ(ui_->messages.size(), 2u);
}

TEST_F(CommandLine, ValuesAsTheTokeniserLeavesThem) {
    EXPECT_EQ(Read("/i \"My Table\"").txtInputTable, "My Table");
    EXPECT_EQ(Read("/l -1").txtDepth, "-1");

    frmMain& emptyQuotes = Read("/i \"\" /o Dst");
    EXPECT_EQ(emptyQuotes.txtInputTable, "/o");
    EXPECT_EQ(emptyQuotes.txtOutputTable, "Dst");

    frmMain& open = Read("/i Src\" /o Dst");
    EXPECT_EQ(open.txtInputTable, "Src /o Dst");
    EXPECT_EQ(open.txtOutputTable, "");

    frmMain& last = Read("/o Dst /i");
    EXPECT_EQ(last.txtInputTable, "");
    EXPECT_TRUE(last.switchApplied);

    frmMain& twice = Read("/i First /i Second");
    EXPECT_EQ(twice.txtInputTable, "Second");

    frmMain& bytes = Read("/i \xff\xfe\xc3");
    EXPECT_EQ(bytes.txtInputTable, "\xff\xfe\xc3");
}

TEST_F(CommandLine, The28thTokenCountsAndThe29thIsDropped) {
    std::string filler;
    for (int i = 0; i < 13; ++i) filler += "/d x ";  // 26 tokens
    EXPECT_EQ(Read(filler + "/i Last").txtInputTable, "Last");

    frmMain& cut = Read(filler + "/i /o Dst");  // /o is the 28th token, Dst the 29th
    EXPECT_EQ(cut.txtInputTable, "/o");
    EXPECT_EQ(cut.txtOutputTable, "");

    frmMain& dropped = Read(filler + "/i Last /o Dst");
    EXPECT_EQ(dropped.txtOutputTable, "");
    EXPECT_TRUE(ui_->messages.empty());
}

// Only the part between the first and the second @ becomes the number, and what follows is
// dropped: "a@b@c" gives aTRVLb.txt. In "dir@@7" that part is empty, so the 7 is lost. No
// separator is put in after the folder, hence dirTRVL.txt.
TEST(StatusFilePath, FromTheValueOfN) {
    struct Case {
        const char* value;
        const char* path;
    } cases[] = {
        {"C:\\Runs\\@42", "C:\\Runs\\TRVL42.txt"},
        {"/tmp/runs/@42", "/tmp/runs/TRVL42.txt"},
        {"@42", "TRVL42.txt"},
        {"a@b@c", "aTRVLb.txt"},
        {"dir/@", "dir/TRVL.txt"},
        {"@", "TRVL.txt"},
        {"dir@@7", "dirTRVL.txt"},
        {"My Runs/@1", "My Runs/TRVL1.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusFiles::FromSwitch(c.value).StatusPath(), c.path) << c.value;
}

TEST_F(CommandLine, StatusPathTakesTheLaterN) {
    frmMain& form = Read("/N one/@1 /i Src /N two/@2@x");
    EXPECT_EQ(form.statusFile, "two/TRVL2.txt");
    EXPECT_TRUE(form.switchApplied);
}

TEST_F(CommandLine, AnAbsolutePathTakenAsAValueIsNotVisitedAsASwitch) {
    struct Case {
        const char* text;
        std::vector<std::string> messages;
    } cases[] = {
        {"/N /tmp/runs/@42 /i Src", {}},
        {"/D /srv/data/hierarchy.db /i Src", {}},
        {"/D /hierarchy.db /i Src", {}},
        {"/i /data/src.tbl /o Dst", {}},
        // Not paths: the value keeps its own visit, as switch tokens always do.
        {"/l -1 /i Src", {Wrong("1", "/i")}},
        {"/i /o Dst", {}},  // /o is applied in its own turn, taking Dst
        // A path that no switch took is still a wrong argument.
        {"/srv/data/x.db /i Src", {Wrong("srv/data/x.db", "/i")}},
    };
    for (const auto& c : cases) {
        ui_->messages.clear();
        Read(c.text);
        EXPECT_EQ(MessageTexts(), c.messages) << c.text;
    }
    frmMain& form = Read("/N /tmp/runs/@42 /D /srv/h.db /i /o Dst");
    EXPECT_EQ(form.statusFile, "/tmp/runs/TRVL42.txt");
    EXPECT_EQ(form.txtDatabase, "/srv/h.db");
    EXPECT_EQ(form.txtInputTable, "/o");
    EXPECT_EQ(form.txtOutputTable, "Dst");
}

TEST_F(CommandLine, NWithoutAnAtStopsTheReading) {
    struct Case {
        const char* text;
        const char* inputTable;  // what was applied before the stop
    } cases[] = {
        {"/N x /i Src", ""},
        {"/i Src /N", "Src"},
        {"/N \"\" /i Src", ""},  // N takes /i as its value
        {"/N one/@1 /N bad /o Dst", ""},
    };
    for (const auto& c : cases) {
        ui_->messages.clear();
        SCOPED_TRACE(c.text);
        const std::string error = ExpectError(Error::kInvalidArgument, [&] { Read(c.text); });
        EXPECT_NE(error.find("no status file"), std::string::npos) << error;
        EXPECT_EQ(form_->txtInputTable, c.inputTable) << c.text;
        EXPECT_EQ(form_->txtOutputTable, "") << c.text;  // no further token looked at
        // No status file is known any more, so none will be written.
        EXPECT_EQ(form_->statusFile, "") << c.text;
        EXPECT_TRUE(ui_->messages.empty()) << c.text;
    }
}

// A password that begins like a switch is visited as one, and the message for it would give it
// away. Name and value are both replaced by eight stars, whatever their length: "-x" is masked
// just as "-s3cret" is. In "/P /P -x" the first password "/P" is itself applied as switch P, so -x
// becomes the password and is masked in its turn.
TEST_F(CommandLine, ThePasswordIsNeverShown) {
    struct Case {
        const char* text;
        const char* password;
        std::vector<std::string> messages;
    } cases[] = {
        {"/P -s3cret /i Src", "-s3cret", {Wrong("********", "********")}},
        {"/i Src /P /s3cret", "/s3cret", {Wrong("********", "********")}},
        // The password "/P" makes the next token a password too.
        {"/P /P -x", "-x", {Wrong("********", "********")}},
        {"/s x /P -pw", "-pw", {Wrong("s", "x"), Wrong("********", "********")}},
        {"/P /i Src", "/i", {}},  // taken as switch i, as the command line says
    };
    for (const auto& c : cases) {
        ui_->messages.clear();
        frmMain& form = Read(c.text);
        EXPECT_EQ(form.TxtPassword, c.password) << c.text;
        EXPECT_EQ(MessageTexts(), c.messages) << c.text;
    }
}

// Here "/N" is the password, then is visited as switch N and fails because x holds no @. Naming
// the switch in the error would show the password.
TEST_F(CommandLine, APasswordThatLooksLikeNIsNotNamedInTheError) {
    try {
        Read("/P /N x");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), Error::kInvalidArgument);
        EXPECT_EQ(e.Text().find("/N"), std::string::npos) << e.Text();
        EXPECT_EQ(e.Text().find("switch N"), std::string::npos) << e.Text();
    }
}

}  // namespace
}  // namespace levelizer
