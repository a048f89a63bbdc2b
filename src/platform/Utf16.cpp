/*
 * Converts text between UTF-8 and UTF-16, appending to a string the caller owns and keeping no
 * state between calls. The UTF-8 reader checks its input and stops at the first bad sequence,
 * while the UTF-16 reader accepts any code units and reports nothing. Both treat unpaired
 * surrogates as ordinary three-byte code points, so changing that on one side alone would break
 * the round trip.
 */
#include "platform/Utf16.h"

namespace levelizer {

namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

std::size_t AppendUtf8AsUtf16(std::string_view text, std::u16string& out) {
    // Keys and descriptions are mostly ASCII: a run of it is widened in one go, without a
    // check of the space left per character.
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t ascii = i;
        while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
        if (ascii > i) {
            const std::size_t at = out.size();
            out.resize(at + (ascii - i));
            for (std::size_t k = i; k < ascii; ++k)
                out[at + (k - i)] = static_cast<unsigned char>(text[k]);
            i = ascii;
            // The text may end with the ASCII run, and reading a lead byte at i would then go past
            // its end.
            if (i == text.size()) break;
        }
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length;
        char32_t code;
        char32_t minimum;
        // The lead tests look only at the length bits: C0, C1 and F5 to F7 get through here and
        // fail the range check on the finished code.
        if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, minimum = 0x10000;
        } else {
            return i;
        }
        // Each failure gives the offset of the lead byte, even when a later byte is at fault: "a"
        // followed by E2 82 returns 1.
        if (i + length > text.size()) return i;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (!IsContinuation(next)) return i;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms and code points beyond Unicode would let two texts that differ as bytes
        // reach the database as the same value.
        if (code < minimum || code > 0x10FFFF) return i;
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give the pair
            // D83D DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));  // a lone surrogate comes back as itself
        }
        i += length;
    }
    return kValidUtf8;
}

void AppendUtf16AsUtf8(std::u16string_view text, std::string& out) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        const bool high = code >= 0xD800 && code <= 0xDBFF;
        // A high surrogate without a low one after it keeps its value and takes the three-byte
        // branch: D800 becomes ED A0 80.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // This is a lower bound, since a code unit gives at least one byte; other than ASCII text
    // needs more.
    out.reserve(text.size());
    AppendUtf16AsUtf8(text, out);
    return out;
}

}  // namespace levelizer
