#pragma once

#include <string>
#include <string_view>

namespace levelizer::database {

// unixODBC's wide calls take UTF-16 (SQLWCHAR is 16 bits there), while the rest of the program
// holds UTF-8. The conversion is exact both ways, including a lone surrogate that a server's
// UCS-2 text may hold: it is carried through UTF-8 as its own three-byte form, so that a key
// read from the database is written back unchanged.

// Throws Error (invalid argument) for a text that is not UTF-8; `what` names the text in the
// message (never its content, which may be a password).
std::u16string Utf8ToUtf16(std::string_view text, std::string_view what);

// What AppendUtf8AsUtf16 answers for a text that is valid UTF-8.
inline constexpr std::size_t kValidUtf8 = std::string_view::npos;

// Appends the UTF-16 form of `text` to `out`, for callers that convert many values into
// buffers they reuse. Returns kValidUtf8, or the offset of the first byte that is not valid
// UTF-8, in which case `out` holds some of the text's characters after what it held before.
std::size_t AppendUtf8AsUtf16(std::string_view text, std::u16string& out);

// The error Utf8ToUtf16 throws for a text named `what` that is not UTF-8 at byte `at`.
[[noreturn]] void ThrowNotUtf8(std::string_view what, std::size_t at);

// Appends the UTF-8 form of `text` to `out`.
void AppendUtf16AsUtf8(std::u16string_view text, std::string& out);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace levelizer::database
