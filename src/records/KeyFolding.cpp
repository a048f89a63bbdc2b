#include "records/KeyFolding.h"

#include <array>
#include <cstdint>

namespace levelizer {

namespace {

// Every code point below this bound is folded by the table; all of them are encoded in UTF-8
// in one byte (ASCII) or two.
constexpr char32_t kTableEnd = 0x0500;

constexpr void FoldPairs(std::array<char16_t, kTableEnd>& table, char32_t first, char32_t last) {
    // Capital and small letter side by side, the capital first.
    for (char32_t c = first; c + 1 <= last; c += 2) table[c] = static_cast<char16_t>(c + 1);
}

constexpr void FoldRange(std::array<char16_t, kTableEnd>& table, char32_t first, char32_t last,
                         char32_t offset) {
    for (char32_t c = first; c <= last; ++c) table[c] = static_cast<char16_t>(c + offset);
}

constexpr std::array<char16_t, kTableEnd> MakeFoldTable() {
    std::array<char16_t, kTableEnd> table{};
    for (char32_t c = 0; c < kTableEnd; ++c) table[c] = static_cast<char16_t>(c);

    FoldRange(table, U'A', U'Z', 0x20);

    // Latin-1 Supplement.
    FoldRange(table, 0x00C0, 0x00D6, 0x20);
    FoldRange(table, 0x00D8, 0x00DE, 0x20);
    table[0x00B5] = 0x03BC;

    // Latin Extended-A. U+0130, U+0131, U+0138 and U+0149 have no one-to-one folding.
    FoldPairs(table, 0x0100, 0x012F);
    FoldPairs(table, 0x0132, 0x0137);
    FoldPairs(table, 0x0139, 0x0148);
    FoldPairs(table, 0x014A, 0x0177);
    table[0x0178] = 0x00FF;
    FoldPairs(table, 0x0179, 0x017E);
    table[0x017F] = U's';

    // Greek.
    table[0x0386] = 0x03AC;
    FoldRange(table, 0x0388, 0x038A, 0x25);
    table[0x038C] = 0x03CC;
    FoldRange(table, 0x038E, 0x038F, 0x3F);
    FoldRange(table, 0x0391, 0x03A1, 0x20);
    FoldRange(table, 0x03A3, 0x03AB, 0x20);
    table[0x03C2] = 0x03C3;

    // Cyrillic.
    FoldRange(table, 0x0400, 0x040F, 0x50);
    FoldRange(table, 0x0410, 0x042F, 0x20);
    FoldPairs(table, 0x0460, 0x0481);
    FoldPairs(table, 0x048A, 0x04BF);
    table[0x04C0] = 0x04CF;
    FoldPairs(table, 0x04C1, 0x04CE);
    FoldPairs(table, 0x04D0, 0x04FF);
    return table;
}

constexpr std::array<char16_t, kTableEnd> kFoldTable = MakeFoldTable();

// Writes a code point below U+0800 in UTF-8 at out[at]; returns the place after it.
std::size_t AppendUtf8(char32_t c, char* out, std::size_t at) {
    if (c < 0x80) {
        out[at++] = static_cast<char>(c);
    } else {
        out[at++] = static_cast<char>(0xC0 | (c >> 6));
        out[at++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    return at;
}

}  // namespace

bool IsFoldedAscii(std::string_view key) noexcept {
    for (const char ch : key) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x80 || (byte >= 'A' && byte <= 'Z')) return false;
    }
    return true;
}

void FoldKeyInto(std::string_view key, std::string& folded) {
    // Folding never lengthens a key (two-byte characters fold to one or two bytes), so the
    // folded bytes are written in place and the text is cut to their number at the end.
    const std::size_t size = key.size();
    folded.resize(size);
    char* out = folded.data();
    std::size_t length = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(key[i]);
        if (byte < 0x80) {
            out[length++] = static_cast<char>(kFoldTable[byte]);
            continue;
        }
        // Two-byte sequences up to U+04FF have the lead bytes 0xC2 to 0xD3.
        if (byte >= 0xC2 && byte <= 0xD3 && i + 1 < size) {
            const auto next = static_cast<unsigned char>(key[i + 1]);
            if ((next & 0xC0) == 0x80) {
                const char32_t code = (static_cast<char32_t>(byte & 0x1F) << 6) | (next & 0x3F);
                length = AppendUtf8(kFoldTable[code], out, length);
                ++i;
                continue;
            }
        }
        out[length++] = static_cast<char>(byte);
    }
    folded.resize(length);
}

}  // namespace levelizer
