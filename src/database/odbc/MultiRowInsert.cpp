#include "database/odbc/MultiRowInsert.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "database/SqlLexer.h"

namespace levelizer::database {

namespace {

bool IsWord(std::string_view text, const Token& token, std::string_view word) {
    if (token.kind != TokenKind::Word || token.end - token.begin != word.size()) return false;
    return std::equal(word.begin(), word.end(), text.begin() + token.begin, [](char w, char t) {
        return w == std::toupper(static_cast<unsigned char>(t));
    });
}

bool IsSymbol(std::string_view text, const Token& token, char symbol) {
    return token.kind == TokenKind::Symbol && text[token.begin] == symbol;
}

}  // namespace

std::optional<MultiRowInsert> MultiRowInsert::From(std::string_view statement) {
    std::vector<Token> tokens;
    for (std::size_t pos = 0; pos < statement.size();) {
        const Token token = NextToken(statement, pos);
        if (!token.closed) return std::nullopt;
        if (token.kind != TokenKind::Blank && token.kind != TokenKind::Comment)
            tokens.push_back(token);
        pos = token.end;
    }
    if (tokens.size() < 4 || !IsWord(statement, tokens.front(), "INSERT")) return std::nullopt;
    // The row is the last thing in the statement: a "(" right after the last VALUES, and its
    // matching ")" as the last token.
    if (!IsSymbol(statement, tokens.back(), ')')) return std::nullopt;
    std::size_t values = tokens.size();
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (IsWord(statement, tokens[i], "VALUES")) values = i;
    if (values + 2 >= tokens.size() || !IsSymbol(statement, tokens[values + 1], '('))
        return std::nullopt;
    int depth = 0;
    for (std::size_t i = values + 1; i < tokens.size(); ++i) {
        if (IsSymbol(statement, tokens[i], '(')) ++depth;
        if (IsSymbol(statement, tokens[i], ')') && --depth == 0 && i + 1 != tokens.size())
            return std::nullopt;  // more than one row already, or something after the row
    }
    if (depth != 0) return std::nullopt;
    const std::size_t open = tokens[values + 1].begin;
    return MultiRowInsert(std::string(statement.substr(0, open)),
                          std::string(statement.substr(open, tokens.back().end - open)));
}

std::string MultiRowInsert::Text(std::size_t rows) const {
    std::string text;
    text.reserve(head_.size() + rows * (row_.size() + 1));
    text += head_;
    for (std::size_t i = 0; i < rows; ++i) {
        if (i) text += ',';
        text += row_;
    }
    return text;
}

}  // namespace levelizer::database
