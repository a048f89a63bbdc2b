/*
 * Holds the expected controls of the settings window and the order in which focus moves through
 * them, as plain data without any logic. Tests compare a real window with both tables by control
 * name. The unnamed namespace gives each source file that includes this its own copy, so several
 * test files can use it in one program.
 */
#pragma once

// The settings window as its design draws it, for the tests of every form of the window.
// Written out here rather than taken from the code's own layout table, so that a slip in
// either shows.

namespace levelizer {
namespace {

// One expected control. A twip is 1/1440 inch, so a height of 360 is a quarter inch, or 24 pixels
// at 96 dpi.
struct Control {
    const char* name;
    const char* kind;  // "label", "box" or "button"
    const char* caption;
    int left, top, width, height;  // twips
};

// Rows lie 450 twips apart and each label sits 75 below the top of its box: the Depth box, fourth
// on the left, is at 75 + 3 * 450 = 1425 and its label at 1500. Boxes have no caption.
const Control kControls[] = {
    {"lblInputTable", "label", "Input Table", 150, 150, 1575, 360},
    {"txtInputTable", "box", "", 1800, 75, 2655, 360},
    {"lblOutput", "label", "OutputTable", 150, 600, 1575, 360},
    {"txtOutputTable", "box", "", 1800, 525, 2655, 360},
    {"lblIncludeParents", "label", "Include Parents", 150, 1050, 1575, 360},
    {"txtIncludeParents", "box", "", 1800, 975, 2655, 360},
    {"lblDepth", "label", "Depth", 150, 1500, 1575, 360},
    {"txtDepth", "box", "", 1800, 1425, 2655, 360},
    {"lblChildColumn", "label", "Child Column", 150, 1950, 1575, 360},
    {"txtChildColumn", "box", "", 1800, 1875, 2655, 360},
    {"lblParentColumn", "label", "Parent Column", 150, 2400, 1575, 360},
    {"txtParentColumn", "box", "", 1800, 2325, 2655, 360},
    {"lblDescColumn", "label", "Description Column", 150, 2850, 1575, 360},
    {"txtDescColumn", "box", "", 1800, 2775, 2655, 360},
    {"lblContextColumn", "label", "Context Column", 150, 3300, 1575, 360},
    {"txtContextColumn", "box", "", 1800, 3225, 2655, 360},
    {"lblServer", "label", "Server", 5175, 150, 1455, 360},
    {"txtServerName", "box", "", 6825, 75, 1575, 360},
    {"lblDatabase", "label", "Database", 5175, 600, 1455, 360},
    {"txtDatabase", "box", "", 6825, 525, 1575, 360},
    {"lblTrusted", "label", "Trusted Connection", 5175, 1050, 1455, 360},
    {"txtTrusted", "box", "", 6825, 975, 1575, 360},
    {"lblUsername", "label", "Username", 5175, 1500, 1455, 360},
    {"TxtUserName", "box", "", 6825, 1425, 1575, 360},
    {"lblPassword", "label", "Password", 5175, 1950, 1455, 360},
    {"TxtPassword", "box", "", 6825, 1875, 1575, 360},
    {"cmdContinue", "button", "Continue", 6000, 3225, 1140, 375},
    {"cmdExit", "button", "Exit", 7275, 3225, 1140, 375},
};

// Down the left boxes, down the right ones, then the buttons. Labels take no focus and are left
// out. Each name must match one in kControls to the letter, including the capital T of
// TxtUserName.
const char* const kFocusOrder[] = {
    "txtInputTable",   "txtOutputTable", "txtIncludeParents", "txtDepth",      "txtChildColumn",
    "txtParentColumn", "txtDescColumn",  "txtContextColumn",  "txtServerName", "txtDatabase",
    "txtTrusted",      "TxtUserName",    "TxtPassword",       "cmdContinue",   "cmdExit",
};

}  // namespace
}  // namespace levelizer
