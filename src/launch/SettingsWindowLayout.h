/*
 * Describes the settings window as constant data: the size of its client area, its caption and a
 * table with one row per control. The controls stand in two label-and-box column pairs, with the
 * two buttons at the lower right. The box names are also the keys of the table in
 * SettingsBoxTexts.h, which ties each box to a text of the form, so a box renamed here must be
 * renamed there as well.
 */
#pragma once

#include <array>

namespace levelizer {

// The settings window as it is drawn: every control with its caption, its place and size in
// twips inside the client area, and its place in the tab order. Positions stay in twips so
// that the window keeps its proportions on a screen of any resolution.
enum class ControlKind { Label, TextBox, Button };

// Rows are filled by position and end in five integers, so two swapped numbers still compile and
// merely misplace the control.
struct ControlLayout {
    // For a text box this must match its entry in kBoxTexts to the letter, including the capital T
    // of "TxtUserName" and "TxtPassword".
    const char* name;
    ControlKind kind;
    const char* caption;
    // A twip is 1/1440 inch, so a left edge of 1800 lies 1.25 inches in, which is 120 pixels at 96
    // dots per inch.
    int left;
    int top;
    int width;
    int height;
    // Each number from 0 to 27 is used once: text boxes 0 to 12, Continue 13, Exit 14, labels 15
    // to 27. The order of the rows is not the tab order.
    int tabIndex;
};

// The Exit button reaches furthest right, to 7275 + 1140 = 8415, which leaves 90 twips.
inline constexpr int kClientWidthTwips = 8505;
// The lowest label ends at 3300 + 360 = 3660, so a further row would need a taller area.
inline constexpr int kClientHeightTwips = 3705;
inline constexpr const char* kWindowCaption = "Trevolan - Levelizer";

// clang-format off
inline constexpr std::array<ControlLayout, 28> kSettingsControls{{
    {"lblInputTable",     ControlKind::Label,   "Input Table",         150,  150, 1575, 360, 15},
    {"txtInputTable",     ControlKind::TextBox, "",                   1800,   75, 2655, 360,  0},
    {"lblOutput",         ControlKind::Label,   "OutputTable",         150,  600, 1575, 360, 22},
    {"txtOutputTable",    ControlKind::TextBox, "",                   1800,  525, 2655, 360,  1},
    {"lblIncludeParents", ControlKind::Label,   "Include Parents",     150, 1050, 1575, 360, 16},
    {"txtIncludeParents", ControlKind::TextBox, "",                   1800,  975, 2655, 360,  2},
    {"lblDepth",          ControlKind::Label,   "Depth",               150, 1500, 1575, 360, 17},
    {"txtDepth",          ControlKind::TextBox, "",                   1800, 1425, 2655, 360,  3},
    {"lblChildColumn",    ControlKind::Label,   "Child Column",        150, 1950, 1575, 360, 18},
    {"txtChildColumn",    ControlKind::TextBox, "",                   1800, 1875, 2655, 360,  4},
    {"lblParentColumn",   ControlKind::Label,   "Parent Column",       150, 2400, 1575, 360, 19},
    {"txtParentColumn",   ControlKind::TextBox, "",                   1800, 2325, 2655, 360,  5},
    {"lblDescColumn",     ControlKind::Label,   "Description Column",  150, 2850, 1575, 360, 20},
    {"txtDescColumn",     ControlKind::TextBox, "",                   1800, 2775, 2655, 360,  6},
    {"lblContextColumn",  ControlKind::Label,   "Context Column",      150, 3300, 1575, 360, 21},
    {"txtContextColumn",  ControlKind::TextBox, "",                   1800, 3225, 2655, 360,  7},
    {"lblServer",         ControlKind::Label,   "Server",             5175,  150, 1455, 360, 23},
    {"txtServerName",     ControlKind::TextBox, "",                   6825,   75, 1575, 360,  8},
    {"lblDatabase",       ControlKind::Label,   "Database",           5175,  600, 1455, 360, 24},
    {"txtDatabase",       ControlKind::TextBox, "",                   6825,  525, 1575, 360,  9},
    {"lblTrusted",        ControlKind::Label,   "Trusted Connection", 5175, 1050, 1455, 360, 25},
    {"txtTrusted",        ControlKind::TextBox, "",                   6825,  975, 1575, 360, 10},
    {"lblUsername",       ControlKind::Label,   "Username",           5175, 1500, 1455, 360, 26},
    {"TxtUserName",       ControlKind::TextBox, "",                   6825, 1425, 1575, 360, 11},
    {"lblPassword",       ControlKind::Label,   "Password",           5175, 1950, 1455, 360, 27},
    {"TxtPassword",       ControlKind::TextBox, "",                   6825, 1875, 1575, 360, 12},
    {"cmdContinue",       ControlKind::Button,  "Continue",           6000, 3225, 1140, 375, 13},
    {"cmdExit",           ControlKind::Button,  "Exit",               7275, 3225, 1140, 375, 14},
}};
// clang-format on

}  // namespace levelizer
