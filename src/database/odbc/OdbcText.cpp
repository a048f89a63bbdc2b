/*
 * Converts text between the program's UTF-8 and the form the driver takes or gives, UTF-8 or
 * UTF-16. The two functions for driver values append to the caller's buffer and use a scratch
 * string the caller can pass again, which saves an allocation per value.
 */
#include "database/odbc/OdbcText.h"

#include <algorithm>
#include <cstring>

#include "platform/Error.h"

namespace levelizer::database {

void ThrowNotUtf8(std::string_view what, std::size_t at) {
    throw Error(Error::kInvalidArgument, "the " + std::string(what) +
                                             " is not valid UTF-8 text (at byte " +
                                             std::to_string(at) + ")");
}

std::u16string Utf8ToUtf16(std::string_view text, std::string_view what) {
    std::u16string out;
    // Enough for valid text, which never has more UTF-16 units than bytes: four bytes make at most
    // two units.
    out.reserve(text.size());
    if (const std::size_t bad = AppendUtf8AsUtf16(text, out); bad != kValidUtf8)
        ThrowNotUtf8(what, bad);
    return out;
}

std::size_t AppendForDriver(std::string_view text, TextForm form, std::string& bytes,
                            std::u16string& scratch) {
    // Keys and descriptions are mostly ASCII: such a text goes straight into `bytes`, widened
    // where UTF-16 is wanted. Anything else goes through the exact conversion.
    const std::size_t at = bytes.size();
    // For example, the bytes C3 A9 give EB, so that text takes the exact conversion; an empty text
    // leaves 0 and appends nothing.
    unsigned char seen = 0;  // every byte or-ed together: below 0x80 for ASCII alone
    for (const char c : text) seen |= static_cast<unsigned char>(c);
    if (seen < 0x80) {
        if (form == TextForm::kUtf8) {
            bytes.append(text);
        } else {
            bytes.resize(at + text.size() * sizeof(char16_t));
            char* out = bytes.data() + at;
            for (const char c : text) {
                const auto unit = static_cast<char16_t>(c);
                // Copied bytewise because `at` may be odd, which would misalign a char16_t.
                std::memcpy(out, &unit, sizeof unit);
                out += sizeof unit;
            }
        }
        return kValidUtf8;
    }
    scratch.clear();
    // A bad position does not stop the append, so the caller must look at the result before using
    // the bytes.
    const std::size_t bad = AppendUtf8AsUtf16(text, scratch);
    if (form == TextForm::kUtf8) {
        AppendUtf16AsUtf8(scratch, bytes);
    } else {
        bytes.resize(at + scratch.size() * sizeof(char16_t));
        std::memcpy(bytes.data() + at, scratch.data(), scratch.size() * sizeof(char16_t));
    }
    return bad;
}

void AppendFromDriver(std::string_view bytes, TextForm form, std::string& out,
                      std::u16string& scratch) {
    if (form == TextForm::kUtf8) {
        out.append(bytes);
        return;
    }
    // Whole units only: 5 bytes give 2 units, and the last byte is dropped.
    scratch.resize(bytes.size() / sizeof(char16_t));
    std::memcpy(scratch.data(), bytes.data(), scratch.size() * sizeof(char16_t));
    AppendUtf16AsUtf8(scratch, out);
}

}  // namespace levelizer::database
