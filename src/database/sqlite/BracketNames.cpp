/*
 * Copies the statement token by token, each token starting where the last one ended, and re-quotes
 * only closed bracket names. For example, [a]]b"c] comes out as "a]b""c".
 */
#include "database/sqlite/BracketNames.h"

#include "database/sqlite/SqlLexer.h"

namespace levelizer::database::sqlite {

std::string TranslateBracketNames(std::string_view statement) {
    std::string out;
    out.reserve(statement.size() + 8);
    std::size_t pos = 0;
    while (pos < statement.size()) {
        const Token token = NextToken(statement, pos);
        if (token.kind == TokenKind::BracketName && token.closed) {
            out += '"';
            // The bounds leave out the outer brackets, so an empty name [] gives "".
            for (std::size_t i = token.begin + 1; i + 1 < token.end; ++i) {
                const char c = statement[i];
                if (c == ']') ++i;  // "]]" stands for one "]"
                if (c == '"') out += '"';
                out += c;
            }
            out += '"';
        } else {
            out.append(statement, token.begin, token.end - token.begin);
        }
        pos = token.end;
    }
    return out;
}

}  // namespace levelizer::database::sqlite
