#pragma once

#include <string>

#include "launch/frmMain.h"

namespace levelizer {

// Which setting text of the form each text box of the settings window shows, by the box's name
// in the layout table (SettingsWindowLayout.h). Every form of the window uses it.
struct BoxText {
    const char* box;
    std::string frmMain::*text;
};

inline constexpr BoxText kBoxTexts[] = {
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

// The one box whose text is masked.
inline constexpr const char* kPasswordBox = "TxtPassword";

}  // namespace levelizer
