#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace levelizer {

// The host never passes more than this; anything after the last token kept is ignored.
inline constexpr std::size_t kMaxCommandLineTokens = 28;

// Splits the argument text into tokens: blanks and tabs outside double quotes separate tokens,
// a double quote flips quoting and is dropped, and everything else (line breaks included)
// belongs to a token. A quoted stretch joins the characters next to it into one token; an
// empty pair of quotes gives no token; an open quote runs to the end of the text. At most
// `maxTokens` tokens are kept: reading stops where one more would start.
std::vector<std::string> TokeniseCommandLine(std::string_view text,
                                             std::size_t maxTokens = kMaxCommandLineTokens);

// Where in the text the characters of the tokens at `indexes` (counted from 0, ascending)
// stand, under the same rules and limit, in text order. One pass, however many tokens.
std::vector<std::size_t> TokenCharacterPositions(std::string_view text,
                                                 const std::vector<std::size_t>& indexes,
                                                 std::size_t maxTokens = kMaxCommandLineTokens);

// A token that begins with "/" or "-" is a switch; its name is the rest of the token.
inline bool IsSwitchToken(std::string_view token) {
    return !token.empty() && (token.front() == '/' || token.front() == '-');
}

// The positions (counted from 0) of the tokens that serve as the value of the switch `name`, in
// the order the switches are visited; none with fewer than two tokens.
std::vector<std::size_t> SwitchValuePositions(const std::vector<std::string>& tokens,
                                              std::string_view name);

// The positions (counted from 0) of the tokens that serve as the value of the password switch
// P, in the order the switches are visited. With fewer than two tokens no switch is applied,
// so there is none.
std::vector<std::size_t> PasswordValuePositions(const std::vector<std::string>& tokens);

}  // namespace levelizer
