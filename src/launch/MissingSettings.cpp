/*
 * Checks the form's setting texts against a fixed table and gathers one line for each that is
 * blank, along with the single error number that stands for them all. Server and database gaps are
 * gathered apart, as notes that leave that number alone. Nothing is thrown or printed here; the
 * caller acts on the returned lists.
 */
#include "launch/MissingSettings.h"

#include <string_view>

#include "launch/frmMain.h"
#include "platform/AsciiCase.h"
#include "platform/Error.h"

namespace levelizer {

namespace {

// Empty text counts as blank too, since the search then finds nothing; a line break does not.
bool Blank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

struct Setting {
    const char* switchName;
    const char* what;
    const char* give;
    std::string frmMain::*text;  // null for the status file
    ErrorNumber errorNumber;
};

// In the order of the usage text.
constexpr Setting kSettings[] = {
    {"N", "the status file", "/N folder/@number", nullptr, Error::kFileAccess},
    {"i", "the input table", "/i table", &frmMain::txtInputTable, Error::kInvalidArgument},
    {"o", "the output table", "/o table", &frmMain::txtOutputTable, Error::kInvalidArgument},
    {"n", "the include-parents setting", "/n True or /n False", &frmMain::txtIncludeParents,
     Error::kTypeMismatch},
    {"l", "the level count", "/l levels", &frmMain::txtDepth, Error::kTypeMismatch},
    {"c", "the child column", "/c column", &frmMain::txtChildColumn, Error::kInvalidArgument},
    {"p", "the parent column", "/p column", &frmMain::txtParentColumn, Error::kInvalidArgument},
    {"T", "the trusted-connection setting", "/T True or /T False", &frmMain::txtTrusted,
     Error::kTypeMismatch},
};

// Which error the run would have met first: the conversions come before the status file, and
// that before anything the database refuses.
int Rank(ErrorNumber errorNumber) {
    // A lower rank wins.
    return errorNumber == Error::kTypeMismatch ? 0 : errorNumber == Error::kFileAccess ? 1 : 2;
}

// With /L given and l blank, the line ends in "give /l levels (/L was given: switch names are
// case-sensitive)". A name listed twice in unknownSwitches adds the hint twice.
std::string Line(const char* what, const char* switchName, const char* give,
                 const std::vector<std::string>& unknownSwitches) {
    std::string line = std::string(what) + " is not set: give " + give;
    for (const std::string& name : unknownSwitches)
        if (name != switchName && EqualsIgnoringAsciiCase(name, switchName))
            line += " (/" + name + " was given: switch names are case-sensitive)";
    return line;
}

}  // namespace

MissingSettings FindMissingSettings(const frmMain& form,
                                    const std::vector<std::string>& unknownSwitches) {
    MissingSettings missing;
    for (const Setting& setting : kSettings) {
        // A null member pointer must not be applied to the form, so the status file is picked here
        // instead.
        const std::string& text = setting.text ? form.*setting.text : form.statusFile;
        if (!Blank(text)) continue;
        missing.required.push_back(
            Line(setting.what, setting.switchName, setting.give, unknownSwitches));
        if (setting.errorNumber == Error::kTypeMismatch) missing.convertedMissing = true;
        // With N and i blank, the file-access number set by N stays, as rank 2 is not below 1; a
        // blank l then replaces it with the type mismatch, rank 0.
        if (missing.required.size() == 1 || Rank(setting.errorNumber) < Rank(missing.errorNumber))
            missing.errorNumber = setting.errorNumber;
    }
    // At most one note results: the database file is looked at only when the server name is
    // "sqlite", in any letter case.
    if (Blank(form.txtServerName))
        missing.notes.push_back(Line("the database", "S",
                                     "/S sqlite, /S odbc:connection-string or /S server",
                                     unknownSwitches));
    else if (EqualsIgnoringAsciiCase(form.txtServerName, "sqlite") && Blank(form.txtDatabase))
        missing.notes.push_back(Line("the database file", "D", "/D file", unknownSwitches));
    return missing;
}

}  // namespace levelizer
