#pragma once

#include "database/odbc/OdbcApi.h"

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

// How a text value goes to and comes from a driver: as UTF-16 (SQL_C_WCHAR), which every
// driver converts to and from the connection's character set, or as UTF-8 (SQL_C_CHAR), which
// a driver hands over as it is and is therefore only right on a connection known to speak
// UTF-8 both ways.
enum class TextForm { kUtf16, kUtf8 };

constexpr SQLSMALLINT CTypeOf(TextForm form) {
    return form == TextForm::kUtf8 ? SQL_C_CHAR : SQL_C_WCHAR;
}

// The bytes of one code unit of the form.
constexpr std::size_t UnitBytes(TextForm form) {
    return form == TextForm::kUtf8 ? 1 : sizeof(char16_t);
}

// Appends `text` to `bytes` as the driver is to get it in `form`. For UTF-8 that is the bytes
// the UTF-16 form stands for: the program's UTF-8 may carry a surrogate pair as two
// three-byte forms, which the UTF-16 form joins into one character, and so does this. Returns
// kValidUtf8, or the offset of the first byte that is not valid UTF-8 (`bytes` then holds part
// of the text). `scratch` is a buffer for the conversion, reused from call to call.
std::size_t AppendForDriver(std::string_view text, TextForm form, std::string& bytes,
                            std::u16string& scratch);

// Appends to `out` as UTF-8 a text that the driver gave in `form`; `scratch` as above.
void AppendFromDriver(std::string_view bytes, TextForm form, std::string& out,
                      std::u16string& scratch);

}  // namespace levelizer::database
