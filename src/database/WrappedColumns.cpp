#include "database/WrappedColumns.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "database/SqlLexer.h"

namespace levelizer::database {

namespace {

bool SameWord(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

class Items {
public:
    Items(std::string_view text, std::vector<Token> tokens)
        : text_(text), tokens_(std::move(tokens)) {}

    std::size_t size() const { return tokens_.size(); }
    std::string_view Text(std::size_t i) const {
        return text_.substr(tokens_[i].begin, tokens_[i].end - tokens_[i].begin);
    }
    bool IsWord(std::size_t i, std::string_view word) const {
        return i < size() && tokens_[i].kind == TokenKind::Word && SameWord(Text(i), word);
    }
    bool IsSymbol(std::size_t i, char symbol) const {
        return i < size() && tokens_[i].kind == TokenKind::Symbol &&
               text_[tokens_[i].begin] == symbol;
    }
    bool IsName(std::size_t i) const {
        if (i >= size() || !tokens_[i].closed) return false;
        const TokenKind kind = tokens_[i].kind;
        return kind == TokenKind::Word || kind == TokenKind::QuotedName ||
               kind == TokenKind::BracketName;
    }
    // A name that can be a column: a word that is no number, a quoted or bracketed name.
    bool IsColumnName(std::size_t i) const {
        return IsName(i) && !(tokens_[i].kind == TokenKind::Word &&
                              std::isdigit(static_cast<unsigned char>(Text(i).front())));
    }
    const Token& operator[](std::size_t i) const { return tokens_[i]; }

private:
    std::string_view text_;
    std::vector<Token> tokens_;
};

struct Edit {
    std::size_t begin, end;            // the text replaced
    std::size_t innerBegin, innerEnd;  // by this text
    std::size_t itemEnd;               // where the item ends, its alias included
};

// Within tokens [first, last): FUNCTION ( name[.name[.name]] ) [[AS] alias], or with `bareToo`
// also name[.name[.name]] [[AS] alias] without a function.
std::optional<Edit> MatchColumnItem(const Items& items, std::size_t first, std::size_t last,
                                    bool bareToo) {
    static constexpr std::string_view kKeepType[] = {"RTRIM", "LTRIM", "TRIM", "UPPER", "LOWER"};
    if (last <= first) return std::nullopt;
    const bool wrapped = last - first >= 4 && items.IsSymbol(first + 1, '(') &&
                         std::any_of(std::begin(kKeepType), std::end(kKeepType),
                                     [&](std::string_view f) { return items.IsWord(first, f); });
    if (!wrapped && !bareToo) return std::nullopt;
    std::size_t i = wrapped ? first + 2 : first;
    if (!items.IsColumnName(i)) return std::nullopt;
    const std::size_t innerFirst = i++;
    for (int parts = 1; parts < 3 && items.IsSymbol(i, '.') && items.IsName(i + 1); ++parts) i += 2;
    const std::size_t innerLast = i - 1;
    std::size_t replacedLast = innerLast;
    if (wrapped) {
        if (!items.IsSymbol(i, ')')) return std::nullopt;
        replacedLast = i++;
    }
    // What may follow: nothing, an alias, or AS and an alias.
    if (items.IsWord(i, "AS")) ++i;
    if (i < last && (items.IsName(i) || items[i].kind == TokenKind::String)) ++i;
    if (i != last) return std::nullopt;
    return Edit{items[first].begin, items[replacedLast].end, items[innerFirst].begin,
                items[innerLast].end, items[last - 1].end};
}

constexpr std::size_t kAnyCount = static_cast<std::size_t>(-1);

// The select list's items that wrap one column in a function that keeps its type (with
// `bareToo`, and those that are one column without a function), or nothing when the text is
// not a SELECT of `columnCount` items (of any number for kAnyCount) with at least one such item.
std::optional<std::vector<Edit>> WrappedColumns(std::string_view sql, std::size_t columnCount,
                                                bool bareToo = false) {
    std::vector<Token> significant;
    for (std::size_t pos = 0; pos < sql.size();) {
        const Token token = NextToken(sql, pos);
        if (token.kind != TokenKind::Blank && token.kind != TokenKind::Comment)
            significant.push_back(token);
        pos = token.end;
    }
    const Items items(sql, std::move(significant));

    if (!items.IsWord(0, "SELECT")) return std::nullopt;
    std::size_t i = 1;
    if (items.IsWord(i, "DISTINCT") || items.IsWord(i, "ALL")) ++i;

    std::vector<Edit> edits;
    std::size_t itemCount = 0;
    std::size_t itemFirst = i;
    int depth = 0;
    for (;; ++i) {
        if (i >= items.size()) return std::nullopt;  // no FROM: nothing to resolve columns in
        const bool endOfList = depth == 0 && items.IsWord(i, "FROM");
        if (endOfList || (depth == 0 && items.IsSymbol(i, ','))) {
            ++itemCount;
            if (auto edit = MatchColumnItem(items, itemFirst, i, bareToo)) edits.push_back(*edit);
            itemFirst = i + 1;
            if (endOfList) break;
            continue;
        }
        if (items.IsSymbol(i, '(')) ++depth;
        if (items.IsSymbol(i, ')') && depth > 0) --depth;
    }
    if ((columnCount != kAnyCount && itemCount != columnCount) || edits.empty())
        return std::nullopt;
    return edits;
}

// The statement with each wrapped item's text replaced by what `replace` appends for it.
template <typename Replace>
std::optional<std::string> Rewritten(std::string_view sql, std::size_t columnCount,
                                     const Replace& replace, bool bareToo = false,
                                     bool aliasesToo = false) {
    const auto edits = WrappedColumns(sql, columnCount, bareToo);
    if (!edits) return std::nullopt;
    std::string out;
    std::size_t copied = 0;
    for (const Edit& edit : *edits) {
        out.append(sql, copied, edit.begin - copied);
        replace(edit, out);
        copied = aliasesToo ? edit.itemEnd : edit.end;
    }
    out.append(sql, copied, std::string_view::npos);
    return out;
}

}  // namespace

std::optional<std::string> UnwrapColumnFunctions(std::string_view sql, std::size_t columnCount) {
    return Rewritten(sql, columnCount, [&](const Edit& edit, std::string& out) {
        out.append(sql, edit.innerBegin, edit.innerEnd - edit.innerBegin);
    });
}

std::optional<std::string> BareColumnReferences(std::string_view sql, std::size_t columnCount) {
    return Rewritten(
        sql, columnCount,
        [&](const Edit& edit, std::string& out) {
            out.append(sql, edit.innerBegin, edit.innerEnd - edit.innerBegin);
        },
        true, true);
}

std::optional<std::string> CastWrappedColumnsToText(std::string_view sql) {
    return Rewritten(sql, kAnyCount, [&](const Edit& edit, std::string& out) {
        out.append(sql, edit.begin, edit.innerBegin - edit.begin);
        out += "CAST(";
        out.append(sql, edit.innerBegin, edit.innerEnd - edit.innerBegin);
        out += " AS TEXT)";
        out.append(sql, edit.innerEnd, edit.end - edit.innerEnd);
    });
}

}  // namespace levelizer::database
