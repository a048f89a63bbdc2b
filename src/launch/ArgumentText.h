#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace levelizer {

// The process receives its arguments already split; the command line is read as one text, so
// it is put back together: an argument that is empty or holds a blank or a tab is wrapped in
// double quotes, and the arguments are joined by one blank. A shell's "My Table" thus arrives
// as one token again.
struct ArgumentText {
    std::string text;
    // Where each argument's own characters begin in the text (after its opening quote, if any);
    // the argument fills the next `arguments[i].size()` characters.
    std::vector<std::size_t> starts;
};

// `arguments` excludes the program's own name.
ArgumentText RebuildArgumentText(const std::vector<std::string_view>& arguments);
// From main's argc and argv: argv[0], the program's name, is left out.
ArgumentText RebuildArgumentText(int argc, const char* const* argv);

// A process's whole command line (as Windows hands it over) begins with the program's name:
// up to the next double quote when it begins with one, else up to the first blank or tab, with
// no escapes. What follows it, less the blanks and tabs in between, is the argument text.
std::string_view TextAfterProgramName(std::string_view commandLine);

// The password switch's value lies in the process's own argument memory, where every local
// user can read it (/proc/PID/cmdline, the process list). This overwrites each of its
// characters in place with "*", keeping the lengths and every other argument intact. Every
// value of a P switch is wiped, also one beyond the token limit, and so is every password
// value (PWD=, PASSWORD=) inside a value of an S switch, where an "odbc:" connection string
// carries its own. Returns how many characters were overwritten.
std::size_t WipePasswordArguments(int argc, char** argv);

}  // namespace levelizer
