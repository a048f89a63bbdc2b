#pragma once

#include <functional>
#include <string>

#include "launch/RunSettings.h"

namespace levelizer {

class SettingsWindow;

// The program's one form: the setting texts of a run, the command line that fills them, and
// the two roads of start-up (run and end, or show the window behind the start-up message).
class frmMain {
public:
    // Runs one conversion; true when it ended with the status file at "SUCCESS".
    using ConversionRunner = std::function<bool(const RunSettings&)>;
    // Ends the program at once with an exit status.
    using ProgramEnder = std::function<void(int status)>;

    frmMain(std::string argumentText, ConversionRunner runConversion);

    // The thirteen setting texts, one per text box of the settings window.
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

    bool m_commandline = false;  // a switch was applied
    std::string mstrStatusFile;

    // The window to show on the no-switch road; without one that road only shows the message.
    void AttachWindow(SettingsWindow* window) { window_ = window; }
    void SetProgramEnder(ProgramEnder ender) { endProgram_ = std::move(ender); }

    // The load handler; returns the process exit status (0 only after a successful run).
    int Form_Load();
    void GetCommandLine();
    RunSettings GatherRunSettings() const;
    void cmdContinue_Click();
    void cmdExit_Click();

private:
    void ApplySwitch(const std::string& name, const std::string& value);

    std::string argumentText_;
    ConversionRunner runConversion_;
    ProgramEnder endProgram_;
    SettingsWindow* window_ = nullptr;
};

}  // namespace levelizer
