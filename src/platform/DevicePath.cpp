#include "platform/DevicePath.h"

#include "platform/AsciiCase.h"

namespace levelizer {

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() &&
           EqualsIgnoringAsciiCase(text.substr(0, start.size()), start);
}

// What may follow \\?\ in a file's long name.
bool IsLongFileName(std::string_view rest) {
    if (rest.size() >= 3 && IsAsciiLetter(rest[0]) && rest[1] == ':' && rest[2] == '\\')
        return true;
    return StartsWithIgnoringCase(rest, "UNC\\") || StartsWithIgnoringCase(rest, "Volume{");
}

}  // namespace

bool NamesWindowsDevice(std::string_view path) {
    if (path.size() < 4 || !IsSeparator(path[0]) || !IsSeparator(path[1]) ||
        (path[2] != '.' && path[2] != '?') || !IsSeparator(path[3]))
        return false;
    // Only the form written with backslashes is left as it is; Windows reads //?/ as \\.\.
    const bool longForm = path.substr(0, 4) == "\\\\?\\";
    return !(longForm && IsLongFileName(path.substr(4)));
}

}  // namespace levelizer
