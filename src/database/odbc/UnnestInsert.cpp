#include "database/odbc/UnnestInsert.h"

#include <algorithm>
#include <cctype>
#include <cstring>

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
    return token.kind == TokenKind::Symbol && token.end - token.begin == 1 &&
           text[token.begin] == symbol;
}

// "[a]]b]" as the name it stands for, "a]b".
std::string Unbracketed(std::string_view quoted) {
    std::string name;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        name += quoted[i];
        if (quoted[i] == ']') ++i;
    }
    return name;
}

// A quote or backslash is one code unit of its own in either form (no byte of a longer UTF-8
// sequence is either).
template <typename Unit>
bool NeedsEscape(Unit unit) {
    return unit == Unit{'"'} || unit == Unit{'\\'};
}

template <typename Unit>
Unit UnitAt(const char* at) {
    Unit unit;
    std::memcpy(&unit, at, sizeof unit);
    return unit;
}

// The literal in code units of `Unit`, sized first so that it is written in place: appending
// it unit by unit was most of the time spent here.
template <typename Unit>
void AppendArrayLiteralOf(std::span<const std::string_view> values, std::string& literal) {
    std::size_t units = 2 + (values.empty() ? 0 : 3 * values.size() - 1);
    for (const std::string_view value : values)
        for (std::size_t i = 0; i < value.size(); i += sizeof(Unit))
            units += NeedsEscape(UnitAt<Unit>(value.data() + i)) ? 2 : 1;
    const std::size_t start = literal.size();
    literal.resize(start + units * sizeof(Unit));
    char* out = literal.data() + start;
    const auto put = [&out](Unit unit) {
        std::memcpy(out, &unit, sizeof unit);
        out += sizeof unit;
    };
    put(Unit{'{'});
    for (std::size_t v = 0; v < values.size(); ++v) {
        if (v) put(Unit{','});
        put(Unit{'"'});
        const std::string_view value = values[v];
        for (std::size_t i = 0; i < value.size(); i += sizeof(Unit)) {
            const Unit unit = UnitAt<Unit>(value.data() + i);
            if (NeedsEscape(unit)) put(Unit{'\\'});
            put(unit);
        }
        put(Unit{'"'});
    }
    put(Unit{'}'});
}

}  // namespace

std::optional<UnnestInsert> UnnestInsert::From(std::string_view statement) {
    std::vector<Token> tokens;
    for (std::size_t pos = 0; pos < statement.size();) {
        const Token token = NextToken(statement, pos);
        if (!token.closed) return std::nullopt;
        if (token.kind != TokenKind::Blank && token.kind != TokenKind::Comment)
            tokens.push_back(token);
        pos = token.end;
    }
    std::size_t at = 0;
    const auto next = [&]() -> const Token* {
        return at < tokens.size() ? &tokens[at++] : nullptr;
    };
    const Token* token = next();
    if (!token || !IsWord(statement, *token, "INSERT")) return std::nullopt;
    if (!(token = next()) || !IsWord(statement, *token, "INTO")) return std::nullopt;
    // The table: bracketed parts joined by dots.
    const std::size_t tableBegin = at < tokens.size() ? tokens[at].begin : 0;
    std::size_t tableEnd = 0;
    for (;;) {
        if (!(token = next()) || token->kind != TokenKind::BracketName) return std::nullopt;
        tableEnd = token->end;
        if (at < tokens.size() && IsSymbol(statement, tokens[at], '.'))
            ++at;
        else
            break;
    }
    if (!(token = next()) || !IsSymbol(statement, *token, '(')) return std::nullopt;
    std::vector<std::string> columns;
    for (;;) {
        if (!(token = next()) || token->kind != TokenKind::BracketName) return std::nullopt;
        columns.push_back(Unbracketed(statement.substr(token->begin, token->end - token->begin)));
        if (!(token = next())) return std::nullopt;
        if (IsSymbol(statement, *token, ')')) break;
        if (!IsSymbol(statement, *token, ',')) return std::nullopt;
    }
    const std::size_t headEnd = token->end;
    if (!(token = next()) || !IsWord(statement, *token, "VALUES")) return std::nullopt;
    if (!(token = next()) || !IsSymbol(statement, *token, '(')) return std::nullopt;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!(token = next()) || !IsSymbol(statement, *token, '?')) return std::nullopt;
        if (!(token = next()) || !IsSymbol(statement, *token, i + 1 == columns.size() ? ')' : ','))
            return std::nullopt;
    }
    if (at != tokens.size()) return std::nullopt;
    return UnnestInsert(std::string(statement.substr(0, headEnd)) + ' ',
                        std::string(statement.substr(tableBegin, tableEnd - tableBegin)),
                        std::move(columns));
}

std::string UnnestInsert::Text(std::string_view head,
                               std::span<const std::string_view> elementTypes) {
    // The arrays are unnested side by side in the select list, where the server steps them
    // together row by row; in FROM it would first copy each one into a store of its own.
    std::string text(head);
    text += "SELECT ";
    for (std::size_t i = 0; i < elementTypes.size(); ++i) {
        if (i) text += ", ";
        text += "unnest(CAST(? AS ";
        text += elementTypes[i];
        text += "[]))";
    }
    return text;
}

void AppendArrayLiteral(std::span<const std::string_view> values, TextForm form,
                        std::string& literal) {
    if (form == TextForm::kUtf16)
        AppendArrayLiteralOf<char16_t>(values, literal);
    else
        AppendArrayLiteralOf<char>(values, literal);
}

}  // namespace levelizer::database
