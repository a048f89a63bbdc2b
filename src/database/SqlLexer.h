#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace levelizer::database {

// The lexical pieces of statement text that matter for rewriting it: what is inside a string
// literal, a quoted name or a comment must never be taken for structure.
enum class TokenKind {
    Blank,        // white space
    Comment,      // -- to the end of the line, or /* ... */
    String,       // '...' with '' inside
    QuotedName,   // "..." with "" inside
    BracketName,  // [...] with ]] inside (the statement text of the callers)
    Word,         // keywords, plain names, numbers
    Symbol,       // any other single character
};

struct Token {
    TokenKind kind;
    std::size_t begin;   // offset of the first character
    std::size_t end;     // offset after the last character
    bool closed = true;  // false for a string, name or comment that runs to the end of text
};

// The token that starts at `pos` (pos < text.size()).
Token NextToken(std::string_view text, std::size_t pos);

// Every token of the text but blanks and comments; nothing when a string, name or comment
// runs to the end of the text.
std::optional<std::vector<Token>> SignificantTokens(std::string_view text);

// Whether the token is the keyword `word` (upper case), in any letter case.
bool IsWordToken(std::string_view text, const Token& token, std::string_view word);
// Whether the token is the single character `symbol`.
bool IsSymbolToken(std::string_view text, const Token& token, char symbol);

}  // namespace levelizer::database
