#pragma once

#include <string>
#include <string_view>

#include "platform/Utf16.h"

namespace levelizer {

// A path or any other text for a wide Windows call. The narrow calls would read it in the
// ANSI code page and turn every character outside it into "?".
inline std::wstring WideText(std::string_view utf8) {
    std::u16string utf16;
    AppendUtf8AsUtf16(utf8, utf16);
    return std::wstring(utf16.begin(), utf16.end());
}

inline std::string Utf8Text(std::wstring_view wide) {
    return Utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

}  // namespace levelizer
