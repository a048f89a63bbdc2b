#include "launch/frmMain.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "conversion/StatusFiles.h"
#include "launch/CommandLineTokens.h"
#include "launch/MissingSettings.h"
#include "launch/SettingsWindow.h"
#include "launch/StoppingError.h"
#include "output/LevelCells.h"
#include "platform/DiagnosticLine.h"
#include "platform/Error.h"
#include "platform/Terminal.h"
#include "platform/TextConversions.h"
#include "platform/UserInterface.h"

namespace levelizer {

namespace {

constexpr const char* kHostCaption = "Trevolan - Levelizer";
constexpr const char* kStartupMessage =
    "This program is only meant to be started from the Trevolan";
// Stands for a switch name or value taken from the password token; its length tells nothing.
constexpr const char* kMasked = "********";

// Nothing may run after the end: output already written is flushed, and the process goes
// without unwinding, so no further handler or destructor of the window runs.
void EndProcessAtOnce(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

// A value such as /srv/runs/@42, /data/hierarchy.db or /x.db: what follows its "/" holds a
// character that no switch name has.
bool LooksLikeAbsolutePath(const std::string& value) {
    return value.size() > 1 && value[0] == '/' &&
           value.find_first_of("/.@", 1) != std::string::npos;
}

}  // namespace

frmMain::frmMain(std::string argumentText, ConversionRunner runConversion)
    : argumentText_(std::move(argumentText)),
      runConversion_(std::move(runConversion)),
      endProgram_(EndProcessAtOnce) {}

int frmMain::Form_Load() {
    switchApplied = false;
    GetCommandLine();

    if (switchApplied) {
        bool succeeded = runConversion_(GatherRunSettingsForRun(true));
        // The form unloads here; with it gone the process ends once this handler returns.
        return succeeded ? 0 : 1;
    }

    if (window_) window_->Show(*this);
    CurrentUserInterface().ShowMessage(kStartupMessage, kHostCaption, MessageIcon::Information);
    // The note speaks to the host's users; a person who typed the name at a terminal is shown
    // the way in.
    if (IsTerminal(stderr)) {
        const std::string line = DiagnosticLine(
            MessageKind::Note, "a run needs its switches; levelizer --help lists them");
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
    // Closing the message ends the program: the caller returns this status at once.
    return 1;
}

void frmMain::GetCommandLine() {
    std::vector<std::string> tokens = TokeniseCommandLine(argumentText_);
    std::vector<std::size_t> passwordTokens = PasswordValuePositions(tokens);
    switchApplied = false;
    unknownSwitches_.clear();
    if (tokens.size() < 2) return;

    // On this platform an absolute path begins with "/", so a path given as a switch's value
    // (the status path of N, a database file of D, a table or column setting) would get its
    // own visit as a switch. No switch name holds a "/" or an "@", so that visit could only
    // ever give a wrong-argument message, on every run the host starts; it is left out for a
    // value that a switch took. Any other value keeps its own visit ("/l -1" still reports 1).
    std::size_t takenPathToken = tokens.size();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i == takenPathToken || !IsSwitchToken(tokens[i])) continue;
        std::string name = tokens[i].substr(1);
        std::string value = i + 1 < tokens.size() ? tokens[i + 1] : std::string();
        bool secret = std::binary_search(passwordTokens.begin(), passwordTokens.end(), i);
        const bool applied = ApplySwitch(name, value, secret);
        if (applied && (name == "N" || LooksLikeAbsolutePath(value))) takenPathToken = i + 1;
    }
}

bool frmMain::ApplySwitch(const std::string& name, const std::string& value, bool secretToken) {
    if (name == "N") {
        try {
            statusFile = StatusFiles::FromSwitch(value).StatusPath();
        } catch (const Error& e) {
            // The later N names no status file, so none is known any more: the program stops
            // without touching a file named by an earlier N.
            statusFile.clear();
            if (secretToken)
                throw Error(e.Number(), "a switch value names no status file: it holds no \"@\"");
            throw;
        }
        switchApplied = true;
        return true;
    }
    for (const SettingText& setting : kSettingTexts) {
        if (name == setting.switchName) {
            this->*setting.text = value;
            switchApplied = true;
            return true;
        }
    }
    if (!secretToken) unknownSwitches_.push_back(name);
    const std::string& shownName = secretToken ? kMasked : name;
    const std::string& shownValue = secretToken ? kMasked : value;
    // The host's box is critical; the switch is passed over and the run goes on, so stderr
    // calls it a warning.
    CurrentUserInterface().ShowMessage(
        "Wrong argument in commandline: " + shownName + " with value " + shownValue, kHostCaption,
        MessageIcon::Critical, MessageKind::Warning);
    return false;
}

RunSettings frmMain::GatherRunSettings() const {
    RunSettings s;
    s.StatusFile = statusFile;
    s.InputTable = txtInputTable;
    s.OutputTable = txtOutputTable;
    s.IncludeParents = BooleanFromText(txtIncludeParents, "the include-parents setting (n)");
    s.LevelCount = LevelCountFromText(txtDepth, "the depth setting (l)");
    s.ChildColumn = txtChildColumn;
    s.ParentColumn = txtParentColumn;
    s.DescColumn = txtDescColumn;
    s.ContextColumn = txtContextColumn;
    s.ServerName = txtServerName;
    s.Database = txtDatabase;
    s.Trusted = BooleanFromText(txtTrusted, "the trusted-connection setting (T)");
    s.UserName = TxtUserName;
    s.Password = TxtPassword;
    return s;
}

void frmMain::RequireSettings() const {
    const MissingSettings missing = FindMissingSettings(*this, unknownSwitches_);
    if (missing.required.empty()) {
        for (const std::string& note : missing.notes)
            std::fprintf(stderr, "%s\n", DiagnosticLine(MessageKind::Warning, note).c_str());
        return;
    }
    // A value that was given but cannot be read is said first, as it always was; then
    // everything left out, at once.
    const bool convertedGiven = !missing.convertedMissing;
    if (convertedGiven) static_cast<void>(GatherRunSettings());
    std::string text;
    for (const auto* lines : {&missing.required, &missing.notes})
        for (const std::string& line : *lines) text += (text.empty() ? "" : "\n") + line;
    throw Error(missing.errorNumber, text);
}

RunSettings frmMain::GatherRunSettingsForRun(bool fromCommandLine) const {
    try {
        if (fromCommandLine) RequireSettings();
        return GatherRunSettings();
    } catch (const Error& e) {
        // The run that was asked for will not happen: an earlier run's "SUCCESS" and its log
        // must not stand for it. The run itself does the same once it starts.
        if (statusFile.empty()) throw;
        try {
            StatusFiles(statusFile).MarkFailure();
        } catch (const Error& statusError) {
            throw Error(e.Number(), e.Text() + "\nThe status file could not be set to FAILURE: " +
                                        statusError.Text());
        }
        throw;
    }
}

void frmMain::cmdContinue_Click() {
    // A window's handler must not let an error escape into the toolkit's event loop; the
    // person sees it and may correct the settings.
    try {
        lastRunSucceeded_ = false;
        lastRunSucceeded_ = runConversion_(GatherRunSettingsForRun(false));
    } catch (...) {
        ReportCurrentError();
    }
}

void frmMain::cmdExit_Click() {
    endProgram_(lastRunSucceeded_ ? 0 : 1);
}

}  // namespace levelizer
