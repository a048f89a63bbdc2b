#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace levelizer {

// Text inside the program is UTF-8, while ODBC's wide calls and every Windows call take UTF-16.
// The conversion is exact both ways, including a lone surrogate (a server's UCS-2 text or a
// Windows file name may hold one): it is carried through UTF-8 as its own three-byte form, so
// that a key read from the database is written back unchanged and a file name found on disk
// names the same file again.

// What AppendUtf8AsUtf16 answers for a text that is valid UTF-8.
inline constexpr std::size_t kValidUtf8 = std::string_view::npos;

// Appends the UTF-16 form of `text` to `out`, for callers that convert many values into
// buffers they reuse. Returns kValidUtf8, or the offset of the first byte that is not valid
// UTF-8, in which case `out` holds some of the text's characters after what it held before.
std::size_t AppendUtf8AsUtf16(std::string_view text, std::u16string& out);

// Appends the UTF-8 form of `text` to `out`.
void AppendUtf16AsUtf8(std::u16string_view text, std::string& out);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace levelizer
