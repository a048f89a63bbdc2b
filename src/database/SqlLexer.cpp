/*
 * Cuts statement text into tokens that are offsets into it, copying no characters. NextToken picks
 * the kind from the first one or two characters and reads to the end of that piece;
 * SignificantTokens calls it again from each token's end until the text is used up. A token means
 * something only together with the text it came from, which is why the two tests take both.
 */
#include "database/SqlLexer.h"

#include <algorithm>
#include <cctype>

namespace levelizer::database {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsWordChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up count as word characters, so a name in UTF-8 is not split inside a
    // character.
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '$' || u >= 0x80;
}

// A quoted piece that ends at `close`, where a doubled `close` stands for the character itself.
Token Quoted(std::string_view text, std::size_t pos, char close, TokenKind kind) {
    // For 'it''s' the quotes at 3 and 4 are skipped as a pair and the one at 6 closes the literal,
    // so end is 7.
    std::size_t i = pos + 1;
    while (i < text.size()) {
        if (text[i] == close) {
            if (i + 1 < text.size() && text[i + 1] == close) {
                i += 2;
                continue;
            }
            return {kind, pos, i + 1, true};
        }
        ++i;
    }
    return {kind, pos, text.size(), false};
}

}  // namespace

Token NextToken(std::string_view text, std::size_t pos) {
    const char c = text[pos];
    const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
    if (IsBlank(c)) {
        std::size_t i = pos + 1;
        while (i < text.size() && IsBlank(text[i])) ++i;
        return {TokenKind::Blank, pos, i};
    }
    if (c == '-' && next == '-') {
        // The line break belongs to the comment. A line comment that the end of the text cuts off
        // still counts as closed, unlike a block comment.
        const std::size_t eol = text.find('\n', pos + 2);
        return {TokenKind::Comment, pos, eol == std::string_view::npos ? text.size() : eol + 1};
    }
    if (c == '/' && next == '*') {
        const std::size_t close = text.find("*/", pos + 2);
        if (close == std::string_view::npos) return {TokenKind::Comment, pos, text.size(), false};
        return {TokenKind::Comment, pos, close + 2};
    }
    if (c == '\'') return Quoted(text, pos, '\'', TokenKind::String);
    if (c == '"') return Quoted(text, pos, '"', TokenKind::QuotedName);
    if (c == '[') return Quoted(text, pos, ']', TokenKind::BracketName);
    if (IsWordChar(c)) {
        std::size_t i = pos + 1;
        while (i < text.size() && IsWordChar(text[i])) ++i;
        return {TokenKind::Word, pos, i};
    }
    return {TokenKind::Symbol, pos, pos + 1};
}

std::optional<std::vector<Token>> SignificantTokens(std::string_view text) {
    std::vector<Token> tokens;
    for (std::size_t pos = 0; pos < text.size();) {
        const Token token = NextToken(text, pos);
        if (!token.closed) return std::nullopt;
        if (token.kind != TokenKind::Blank && token.kind != TokenKind::Comment)
            tokens.push_back(token);
        pos = token.end;
    }
    return tokens;
}

bool IsWordToken(std::string_view text, const Token& token, std::string_view word) {
    // Equal lengths also keep std::equal inside the token, since it is given no end for its second
    // range.
    if (token.kind != TokenKind::Word || token.end - token.begin != word.size()) return false;
    return std::equal(word.begin(), word.end(), text.begin() + token.begin, [](char w, char t) {
        return w == std::toupper(static_cast<unsigned char>(t));
    });
}

bool IsSymbolToken(std::string_view text, const Token& token, char symbol) {
    return token.kind == TokenKind::Symbol && token.end - token.begin == 1 &&
           text[token.begin] == symbol;
}

}  // namespace levelizer::database
