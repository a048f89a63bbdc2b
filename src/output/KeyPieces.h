#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/Error.h"

namespace levelizer {

// Two-part keys and two-part column settings travel as their parts joined by a comma. The
// first piece is the text before the first comma, the second the text from there up to the
// next comma (a third piece is ignored). Pieces are views into the text: splitting a row's
// values costs no allocation.
struct KeyPieces {
    std::string_view first;
    std::string_view second;
};

// Splits at commas; a text without a comma has no second piece, which is the out-of-range
// error. `what` names the text in that error ("the child key", "the level 2 key cell").
inline KeyPieces SplitKeyPieces(std::string_view text, std::string_view what) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos)
        throw Error(Error::kOutOfRange, std::string(what) + " '" + std::string(text) +
                                            "' has no second part after a comma");
    std::string_view rest = text.substr(comma + 1);
    return {text.substr(0, comma), rest.substr(0, rest.find(','))};
}

// Blank: nothing left once the leading and trailing spaces are removed.
inline bool IsBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace levelizer
