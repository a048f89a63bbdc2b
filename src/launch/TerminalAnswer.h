#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace levelizer {

// A person who types `levelizer --help` (or `-h`, or `/?` as on Windows) or `levelizer
// --version` expects an answer on standard output. Such a command line is a single token,
// which the host never sends: with fewer than two tokens no switch is applied and the program
// would only show its start-up message. So exactly these command lines are answered here,
// decided on the argument text (the same text on every platform), and every other command
// line goes on as before.
//
// The text to print for the argument text, or nullopt when it is none of them.
std::optional<std::string> TerminalAnswerFor(std::string_view argumentText);

// Writes the answer to `out` and returns the exit status: 0 when all of it got there, else 1
// with the reason on `err` (standard output closed, a full disk, a reader that went away).
int WriteTerminalAnswer(const std::string& answer, std::FILE* out, std::FILE* err);

// The usage text: the switches, an example and where the manual is.
std::string HelpText();
// One line: the program's name and the version it was built as.
std::string VersionText();

}  // namespace levelizer
