#pragma once

#include <string>
#include <string_view>

namespace levelizer {

// Text from outside (keys, contexts, file names) made safe to print on a terminal: a control
// character could move the cursor, recolour the screen or make the terminal send something of
// its own. Each C0 control, DEL, and each C1 control written in UTF-8 becomes a visible escape
// such as \x1B or \u009B; everything else is left as it is.
std::string ShownOnTerminal(std::string_view text);

// The start of a one-line `text` that fits in `columns` columns with the last one left free,
// since a terminal that writes its last column moves the cursor on to the next line, and a
// line redrawn in place must never wrap. Cut between UTF-8 characters, each taken as one
// column wide.
std::string_view FitToColumns(std::string_view text, int columns);

}  // namespace levelizer
