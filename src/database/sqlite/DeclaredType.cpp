/*
 * Turns the type text of a column declaration into a field type and a length. The text is
 * upper-cased and cut at its first parenthesis into a name and its arguments. The name is looked
 * up whole in a table, and one not listed there is judged by the words it contains. Both ways use
 * the same parsed length, and a length of 0 in the result means that none applies.
 */
#include "database/sqlite/DeclaredType.h"

#include <cctype>
#include <climits>
#include <string>

#include "database/DataType.h"

namespace levelizer::database::sqlite {

namespace {

// The length reported for MAX and the ceiling for written counts. It fits a 32-bit long, so the
// cast in LengthOf loses nothing.
constexpr long kUnlimited = 2147483647;

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 127 can be where char is signed.
std::string Upper(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The type name with its words separated by one blank: "NATIONAL  CHARACTER VARYING".
std::string TypeName(std::string_view text) {
    std::string name;
    // A run of blanks is only remembered here and written as one blank before the next character.
    bool blank = false;
    for (char c : Trim(text)) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = true;
            continue;
        }
        if (blank && !name.empty()) name += ' ';
        blank = false;
        name += c;
    }
    return name;
}

// A default Length means that no usable length was written; value counts only when given is set.
struct Length {
    bool given = false;
    bool max = false;
    long value = 0;
};

// The first argument in the parentheses, when it is a count or MAX.
Length LengthOf(std::string_view arguments) {
    // Without a comma, find gives npos and the whole text is taken; "10,2" gives "10".
    std::string_view first = Trim(arguments.substr(0, arguments.find(',')));
    if (!first.empty() && first.front() == '+') first.remove_prefix(1);
    // The comparison is exact, so the arguments must already be upper-cased.
    if (first == "MAX") return {true, true, kUnlimited};
    if (first.empty()) return {};
    long long value = 0;
    for (char c : first) {
        // One character that is no digit discards the whole length: "-5" and "10 CHAR" both count
        // as not given.
        if (!std::isdigit(static_cast<unsigned char>(c))) return {};
        value = value * 10 + (c - '0');
        // Capping after each digit keeps the product far inside long long, however many digits
        // follow.
        if (value > kUnlimited) value = kUnlimited;
    }
    return {true, false, static_cast<long>(value)};
}

// A type that carries a length: its short form, and its long form for MAX.
FieldType Sized(int type, int longType, const Length& length) {
    // VARCHAR(MAX) becomes adLongVarChar with kUnlimited, VARCHAR(50) adVarChar with 50, and plain
    // VARCHAR adVarChar with 0.
    if (length.max) return {longType, kUnlimited};
    return {type, length.given ? length.value : 0};
}

// The order of the tests decides names that match several: "FLOATING POINT" contains INT and so is
// an integer. "VARCHAR2(30)" becomes adVarChar with 30, but without a length adLongVarChar. A name
// that matches nothing, even an empty one, is numeric.
FieldType ByAffinity(const std::string& name, const Length& length) {
    if (name.find("INT") != std::string::npos) return {adInteger, 0};
    if (name.find("CHAR") != std::string::npos || name.find("CLOB") != std::string::npos ||
        name.find("TEXT") != std::string::npos)
        return length.given ? Sized(adVarChar, adLongVarChar, length) : FieldType{adLongVarChar, 0};
    if (name.find("BLOB") != std::string::npos) return {adLongVarBinary, 0};
    if (name.find("REAL") != std::string::npos || name.find("FLOA") != std::string::npos ||
        name.find("DOUB") != std::string::npos)
        return {adDouble, 0};
    return {adNumeric, 0};
}

}  // namespace

FieldType FieldTypeFromDeclaration(std::string_view declaredType) {
    const std::string upper = Upper(declaredType);
    const std::size_t open = upper.find('(');
    // With no parenthesis the whole text is the name. Words after the arguments are dropped, so
    // "INT(10) UNSIGNED" is looked up as INT.
    const std::string name = TypeName(std::string_view(upper).substr(0, open));
    Length length;
    if (open != std::string::npos) {
        const std::size_t close = upper.find(')', open);
        // An unclosed parenthesis takes the rest of the text as arguments.
        length = LengthOf(std::string_view(upper).substr(
            open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
    }

    struct Entry {
        const char* name;
        int type;
        int longType;  // 0: the type has no length
    };
    static constexpr Entry kEntries[] = {
        {"CHAR", adChar, adLongVarChar},
        {"CHARACTER", adChar, adLongVarChar},
        {"VARCHAR", adVarChar, adLongVarChar},
        {"CHAR VARYING", adVarChar, adLongVarChar},
        {"CHARACTER VARYING", adVarChar, adLongVarChar},
        {"VARYING CHARACTER", adVarChar, adLongVarChar},
        {"NCHAR", adWChar, adLongVarWChar},
        {"NATIONAL CHAR", adWChar, adLongVarWChar},
        {"NATIONAL CHARACTER", adWChar, adLongVarWChar},
        {"NATIVE CHARACTER", adWChar, adLongVarWChar},
        {"NVARCHAR", adVarWChar, adLongVarWChar},
        {"NCHAR VARYING", adVarWChar, adLongVarWChar},
        {"NATIONAL VARCHAR", adVarWChar, adLongVarWChar},
        {"NATIONAL CHAR VARYING", adVarWChar, adLongVarWChar},
        {"NATIONAL CHARACTER VARYING", adVarWChar, adLongVarWChar},
        {"BINARY", adBinary, adLongVarBinary},
        {"VARBINARY", adVarBinary, adLongVarBinary},
        {"BINARY VARYING", adVarBinary, adLongVarBinary},
        {"TEXT", adLongVarChar, 0},
        {"CLOB", adLongVarChar, 0},
        {"TINYTEXT", adLongVarChar, 0},
        {"MEDIUMTEXT", adLongVarChar, 0},
        {"LONGTEXT", adLongVarChar, 0},
        {"NTEXT", adLongVarWChar, 0},
        {"BLOB", adLongVarBinary, 0},
        {"IMAGE", adLongVarBinary, 0},
        {"INTEGER", adInteger, 0},
        {"INT", adInteger, 0},
        {"INT4", adInteger, 0},
        {"MEDIUMINT", adInteger, 0},
        {"SMALLINT", adSmallInt, 0},
        {"INT2", adSmallInt, 0},
        {"BIGINT", adBigInt, 0},
        {"INT8", adBigInt, 0},
        {"UNSIGNED BIG INT", adBigInt, 0},
        {"TINYINT", adUnsignedTinyInt, 0},
        {"BIT", adBoolean, 0},
        {"BOOLEAN", adBoolean, 0},
        {"BOOL", adBoolean, 0},
        {"REAL", adDouble, 0},
        {"FLOAT", adDouble, 0},
        {"DOUBLE", adDouble, 0},
        {"DOUBLE PRECISION", adDouble, 0},
        {"DECIMAL", adNumeric, 0},
        {"DEC", adNumeric, 0},
        {"NUMERIC", adNumeric, 0},
        {"MONEY", adCurrency, 0},
        {"SMALLMONEY", adCurrency, 0},
        {"DATE", adDBDate, 0},
        {"TIME", adDBTime, 0},
        {"DATETIME", adDBTimeStamp, 0},
        {"DATETIME2", adDBTimeStamp, 0},
        {"SMALLDATETIME", adDBTimeStamp, 0},
        {"DATETIMEOFFSET", adDBTimeStamp, 0},
        {"TIMESTAMP", adDBTimeStamp, 0},
        {"UNIQUEIDENTIFIER", adGUID, 0},
        {"GUID", adGUID, 0},
        {"UUID", adGUID, 0},
    };
    for (const Entry& entry : kEntries) {
        // Names must match in full, so the order of the entries does not matter as long as no name
        // is listed twice.
        if (name != entry.name) continue;
        // Any written length is dropped here: DECIMAL(10,2) gives adNumeric with 0.
        if (entry.longType == 0) return {entry.type, 0};
        return Sized(entry.type, entry.longType, length);
    }
    return ByAffinity(name, length);
}

}  // namespace levelizer::database::sqlite
