/*
 * Scans a statement's tokens for the first FROM or INTO and gathers the dotted name behind it,
 * once as written and once with the quotes taken off. That first keyword settles the answer: with
 * no name after it, as in FROM (SELECT ...), both texts stay empty and no later keyword is tried.
 */
#include "database/StatementTable.h"

#include "database/SqlLexer.h"

namespace levelizer::database {

namespace {

// A name token without its quotes, a doubled closing quote inside made single again.
std::string NamePart(std::string_view text, const Token& token) {
    const std::string_view whole = text.substr(token.begin, token.end - token.begin);
    if (token.kind == TokenKind::Word) return std::string(whole);
    const char close = token.kind == TokenKind::BracketName ? ']' : '"';
    std::string part;
    const std::string_view inner = whole.substr(1, whole.size() - 2);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        part += inner[i];
        // Skips the second of a doubled closing quote: [a]]b] has the inner text a]]b and gives
        // a]b.
        if (inner[i] == close && i + 1 < inner.size() && inner[i + 1] == close) ++i;
    }
    return part;
}

bool IsName(const Token& token) {
    return token.kind == TokenKind::Word || token.kind == TokenKind::BracketName ||
           token.kind == TokenKind::QuotedName;
}

}  // namespace

StatementTableName StatementTable(std::string_view statement) {
    const auto tokens = SignificantTokens(statement);
    if (!tokens) return {};
    for (std::size_t i = 0; i + 1 < tokens->size(); ++i) {
        const Token& keyword = (*tokens)[i];
        if (!IsWordToken(statement, keyword, "FROM") && !IsWordToken(statement, keyword, "INTO"))
            continue;
        StatementTableName table;
        // Steps over name and dot together. For FROM [dbo].[Units] u, j takes [dbo], then [Units],
        // and stops since u is no dot.
        for (std::size_t j = i + 1; j < tokens->size() && IsName((*tokens)[j]); j += 2) {
            if (!table.plain.empty()) table.plain += '.';
            table.plain += NamePart(statement, (*tokens)[j]);
            const std::size_t end = (*tokens)[j].end;
            // Cut anew from the first part's start to this part's end, so blanks or comments
            // around the dots stay in.
            table.written =
                std::string(statement.substr((*tokens)[i + 1].begin, end - (*tokens)[i + 1].begin));
            if (j + 1 >= tokens->size() || !IsSymbolToken(statement, (*tokens)[j + 1], '.')) break;
        }
        return table;
    }
    return {};
}

}  // namespace levelizer::database
