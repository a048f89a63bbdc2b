#include "database/odbc/MultiRowInsert.h"

#include <vector>

#include "database/SqlLexer.h"

namespace levelizer::database {

std::optional<MultiRowInsert> MultiRowInsert::From(std::string_view statement) {
    const auto significant = SignificantTokens(statement);
    if (!significant) return std::nullopt;
    const std::vector<Token>& tokens = *significant;
    if (tokens.size() < 4 || !IsWordToken(statement, tokens.front(), "INSERT")) return std::nullopt;
    // The row is the last thing in the statement: a "(" right after the last VALUES, and its
    // matching ")" as the last token.
    if (!IsSymbolToken(statement, tokens.back(), ')')) return std::nullopt;
    std::size_t values = tokens.size();
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (IsWordToken(statement, tokens[i], "VALUES")) values = i;
    if (values + 2 >= tokens.size() || !IsSymbolToken(statement, tokens[values + 1], '('))
        return std::nullopt;
    int depth = 0;
    for (std::size_t i = values + 1; i < tokens.size(); ++i) {
        if (IsSymbolToken(statement, tokens[i], '(')) ++depth;
        if (IsSymbolToken(statement, tokens[i], ')') && --depth == 0 && i + 1 != tokens.size())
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
