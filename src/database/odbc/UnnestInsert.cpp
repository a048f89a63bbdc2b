#include "database/odbc/UnnestInsert.h"

#include <cstring>

#include "database/NullValue.h"
#include "database/SqlLexer.h"

namespace levelizer::database {

namespace {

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
    for (const std::string_view value : values) {
        // NULL stands bare where a value stands in its two quotes.
        if (IsNullValue(value)) units += 2;
        for (std::size_t i = 0; i < value.size(); i += sizeof(Unit))
            units += NeedsEscape(UnitAt<Unit>(value.data() + i)) ? 2 : 1;
    }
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
        const std::string_view value = values[v];
        if (IsNullValue(value)) {
            for (const char c : std::string_view("NULL")) put(static_cast<Unit>(c));
            continue;
        }
        put(Unit{'"'});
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
    const auto significant = SignificantTokens(statement);
    if (!significant) return std::nullopt;
    const std::vector<Token>& tokens = *significant;
    std::size_t at = 0;
    const auto next = [&]() -> const Token* {
        return at < tokens.size() ? &tokens[at++] : nullptr;
    };
    const Token* token = next();
    if (!token || !IsWordToken(statement, *token, "INSERT")) return std::nullopt;
    if (!(token = next()) || !IsWordToken(statement, *token, "INTO")) return std::nullopt;
    // The table: bracketed parts joined by dots.
    const std::size_t tableBegin = at < tokens.size() ? tokens[at].begin : 0;
    std::size_t tableEnd = 0;
    for (;;) {
        if (!(token = next()) || token->kind != TokenKind::BracketName) return std::nullopt;
        tableEnd = token->end;
        if (at < tokens.size() && IsSymbolToken(statement, tokens[at], '.'))
            ++at;
        else
            break;
    }
    if (!(token = next()) || !IsSymbolToken(statement, *token, '(')) return std::nullopt;
    std::vector<std::string> columns;
    for (;;) {
        if (!(token = next()) || token->kind != TokenKind::BracketName) return std::nullopt;
        columns.push_back(Unbracketed(statement.substr(token->begin, token->end - token->begin)));
        if (!(token = next())) return std::nullopt;
        if (IsSymbolToken(statement, *token, ')')) break;
        if (!IsSymbolToken(statement, *token, ',')) return std::nullopt;
    }
    const std::size_t headEnd = token->end;
    if (!(token = next()) || !IsWordToken(statement, *token, "VALUES")) return std::nullopt;
    if (!(token = next()) || !IsSymbolToken(statement, *token, '(')) return std::nullopt;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!(token = next()) || !IsSymbolToken(statement, *token, '?')) return std::nullopt;
        if (!(token = next()) ||
            !IsSymbolToken(statement, *token, i + 1 == columns.size() ? ')' : ','))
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
