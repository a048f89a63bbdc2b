#include "database/SqlLexer.h"

namespace levelizer::database {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsWordChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '$' || u >= 0x80;
}

// A quoted piece that ends at `close`, where a doubled `close` stands for the character itself.
Token Quoted(std::string_view text, std::size_t pos, char close, TokenKind kind) {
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

}  // namespace levelizer::database
