#pragma once

#include <functional>
#include <string>
#include <vector>

#include "conversion/RunSettings.h"

namespace levelizer {

class SettingsWindow;

// The program's one form: the setting texts of a run, the command line that fills them, and
// the two ways of start-up (run and end, or show the window behind the start-up message).
class frmMain {
public:
    // Runs one conversion; true when it ended with the status file at "SUCCESS".
    using ConversionRunner = std::function<bool(const RunSettings&)>;
    // Ends the program at once with an exit status.
    using ProgramEnder = std::function<void(int status)>;

    // `argumentText` is the process's command line after the program's name, as one text.
    frmMain(std::string argumentText, ConversionRunner runConversion);

    // The thirteen setting texts, one per text box of the settings window; kSettingTexts below
    // gives the switch and the box of each.
    std::string txtInputTable;
    std::string txtOutputTable;
    std::string txtIncludeParents;
    std::string txtDepth;
    std::string txtChildColumn;
    std::string txtParentColumn;
    std::string txtDescColumn;
    std::string txtContextColumn;
    std::string txtServerName;
    std::string txtDatabase;
    std::string txtTrusted;
    std::string TxtUserName;
    std::string TxtPassword;

    bool switchApplied = false;  // the command line set at least one switch
    std::string statusFile;

    // The window to show when no switch is given; without one, that start only shows the message.
    void AttachWindow(SettingsWindow* window) { window_ = window; }
    // The default ends the process on the spot; tests put in one that only records.
    void SetProgramEnder(ProgramEnder ender) { endProgram_ = std::move(ender); }

    // The load handler; returns the process exit status (0 only after a successful run).
    // Errors are not caught here: they reach the process entry, which shows them. When the
    // settings cannot be gathered the status file, if named, is first set to "FAILURE" and the
    // log emptied.
    int Form_Load();
    // Tokenises the argument text and applies every switch. A value of N that names no status
    // file stops the reading with the invalid-argument error.
    void GetCommandLine();
    // The fourteen values of a run, with the three conversions; throws their errors.
    RunSettings GatherRunSettings() const;
    // Runs with the texts as the window holds them; the window stays open. A failure is shown
    // (and the status file set to "FAILURE"), never thrown into the window.
    void cmdContinue_Click();
    // Ends the program at once: status 0 when the last run from the window succeeded.
    void cmdExit_Click();

private:
    // GatherRunSettings for a run about to start: on an error the status files are first
    // marked failed, and a status file that cannot be written is added to the error's text.
    // From the command line a setting left out stops it first, named by its switch; the
    // window's boxes are left as the person filled them.
    RunSettings GatherRunSettingsForRun(bool fromCommandLine) const;
    // Stops with one error that names every setting left out; says on stderr which of those
    // the run will meet at the connection.
    void RequireSettings() const;
    // `secretToken`: the switch token is itself the password (the value of a P before it), so
    // a message may show neither its name nor its value.
    // True when the name was one of the fourteen switches.
    bool ApplySwitch(const std::string& name, const std::string& value, bool secretToken = false);

    std::string argumentText_;
    ConversionRunner runConversion_;
    ProgramEnder endProgram_;
    SettingsWindow* window_ = nullptr;
    bool lastRunSucceeded_ = false;
    // Switch names that matched none, as given (never one taken from the password's token).
    std::vector<std::string> unknownSwitches_;
};

// Every setting text of the form with the switch that sets it from the command line and the
// settings window's text box that shows it (the box has the text's name). The switch N, which
// names the status file, has no text box.
struct SettingText {
    const char* switchName;
    const char* name;
    std::string frmMain::*text;
};

inline constexpr SettingText kSettingTexts[] = {
    {"i", "txtInputTable", &frmMain::txtInputTable},
    {"o", "txtOutputTable", &frmMain::txtOutputTable},
    {"n", "txtIncludeParents", &frmMain::txtIncludeParents},
    {"l", "txtDepth", &frmMain::txtDepth},
    {"c", "txtChildColumn", &frmMain::txtChildColumn},
    {"p", "txtParentColumn", &frmMain::txtParentColumn},
    {"d", "txtDescColumn", &frmMain::txtDescColumn},
    {"t", "txtContextColumn", &frmMain::txtContextColumn},
    {"S", "txtServerName", &frmMain::txtServerName},
    {"D", "txtDatabase", &frmMain::txtDatabase},
    {"T", "txtTrusted", &frmMain::txtTrusted},
    {"U", "TxtUserName", &frmMain::TxtUserName},
    {"P", "TxtPassword", &frmMain::TxtPassword},
};

// The one box whose text is masked.
inline constexpr const char* kPasswordBox = "TxtPassword";

}  // namespace levelizer
