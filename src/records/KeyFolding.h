#pragma once

#include <string>
#include <string_view>

namespace levelizer {

// Keys of a ChildParents collection compare without regard to letter case. Keys are UTF-8 text;
// two keys are the same key when their folded forms are equal byte for byte.
//
// What is folded (upper case to lower case, one character to one character):
// - ASCII letters A-Z;
// - Latin-1 Supplement: U+00C0-U+00DE except U+00D7 (multiplication sign), and U+00B5 (micro
//   sign) to Greek small mu, as Unicode's simple case folding does;
// - Latin Extended-A U+0100-U+017F: every capital with its small letter, U+0178 (Y with
//   diaeresis) to U+00FF, and U+017F (long s) to "s";
// - Greek: the capitals U+0391-U+03AB (U+03A2 is unassigned), the capitals with tonos U+0386,
//   U+0388-U+038A, U+038C, U+038E-U+038F, and final sigma U+03C2 to sigma;
// - Cyrillic U+0400-U+04FF: U+0400-U+042F and every capital/small pair of the block.
// Everything else, including bytes that are not valid UTF-8, stays as it is, so folding is a
// plain function of the bytes and equal keys always fold alike. Letters whose folding changes
// the number of characters (German sharp s to "ss", Turkish dotted capital I) are left alone.
void FoldKeyInto(std::string_view key, std::string& folded);

// True when the key contains nothing that folding changes (no ASCII capital and no byte above
// 0x7F): such a key is its own folded form and can be looked up without building a copy.
bool IsFoldedAscii(std::string_view key) noexcept;

}  // namespace levelizer
