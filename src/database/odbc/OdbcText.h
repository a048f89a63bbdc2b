#pragma once

#include <string>
#include <string_view>

#include "platform/Utf16.h"

namespace levelizer::database {

// unixODBC's wide calls take UTF-16 (SQLWCHAR is 16 bits there, as on Windows), while the rest
// of the program holds UTF-8; platform/Utf16.h converts exactly both ways.
using levelizer::AppendUtf16AsUtf8;
using levelizer::AppendUtf8AsUtf16;
using levelizer::kValidUtf8;
using levelizer::Utf16ToUtf8;

// Throws Error (invalid argument) for a text that is not UTF-8; `what` names the text in the
// message (never its content, which may be a password).
std::u16string Utf8ToUtf16(std::string_view text, std::string_view what);

// The error Utf8ToUtf16 throws for a text named `what` that is not UTF-8 at byte `at`.
[[noreturn]] void ThrowNotUtf8(std::string_view what, std::size_t at);

}  // namespace levelizer::database
