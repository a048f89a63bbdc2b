/*
 * Walks the statement token by token and copies each one as it stands, except closed bracket
 * names, which are requoted.
 */
#include "database/BracketNames.h"

#include "database/SqlLexer.h"

namespace levelizer::database {

std::string TranslateBracketNames(std::string_view statement, char quote) {
    std::string out;
    out.reserve(statement.size() + 8);
    std::size_t pos = 0;
    while (pos < statement.size()) {
        const Token token = NextToken(statement, pos);
        if (token.kind == TokenKind::BracketName && token.closed) {
            out += quote;
            // The bounds leave out the outer brackets. With '"' as quote, [a]]b"c] becomes
            // "a]b""c": the doubled bracket shrinks to one and the quote grows to two.
            for (std::size_t i = token.begin + 1; i + 1 < token.end; ++i) {
                const char c = statement[i];
                if (c == ']') ++i;  // "]]" stands for one "]"
                if (c == quote) out += quote;
                out += c;
            }
            out += quote;
        } else {
            out.append(statement, token.begin, token.end - token.begin);
        }
        pos = token.end;
    }
    return out;
}

}  // namespace levelizer::database
