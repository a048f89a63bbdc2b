#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace levelizer::database {

// Keeps the password out of texts that come from outside the program (a driver's or a server's
// diagnostics) before they travel on in an error. A driver may echo the connection string, or
// a server the login, in a diagnostic.
//
// Replacing the password where it stands would tell whoever reads the result that the password
// is the text masked there: a password that is a word or a few letters of the driver's own
// message ("able" in "Unable") would show up as "Un********". So the mask never depends on
// where the password occurs:
// - every PWD= or PASSWORD= value of a connection string is masked, whatever it holds;
// - a text that then still holds the password, as given or as brace-quoted, is not shown at
//   all; a fixed note stands in its place.
class SecretMask {
public:
    SecretMask() = default;
    explicit SecretMask(std::string secret);

    // The text fit to show, or the note that it is withheld.
    std::string Apply(std::string text) const;

    static constexpr const char* kWithheld =
        "(the text is withheld: it holds the characters of the password)";

private:
    std::vector<std::string> secrets_;  // the secret as given and as brace-quoted
};

struct TextRange {
    std::size_t begin;
    std::size_t end;  // one past the last character
};

// Where the values of the password keywords (PWD and PASSWORD, in any letter case, not part of
// a longer word) stand in a connection string, braces included, in text order.
std::vector<TextRange> PasswordValueRanges(std::string_view connectionString);

}  // namespace levelizer::database
