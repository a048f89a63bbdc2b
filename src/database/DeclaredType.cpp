/*
 * Turns the text of a column's declared type into a type code and a size. The text is upper-cased
 * and cut at the first opening parenthesis: what stands before it becomes the name, what stands
 * inside gives the length. The name is looked up in a table of exact spellings, and a name that
 * misses there is judged by the fragments it contains. No declaration is refused: an unreadable
 * length counts as 0, and an unknown name still gets a type.
 */
#include "database/DeclaredType.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "database/DataType.h"

namespace levelizer::database {

namespace {

// The ceiling for a declared length, 2^31 - 1, which fits a long even on platforms where long has
// 32 bits.
constexpr long kLargestSize = 2147483647;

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

// The first number in the parentheses ("(10, 2)" gives 10); 0 when there is none.
long LengthOf(std::string_view arguments) {
    std::string_view first = Trim(arguments.substr(0, arguments.find(',')));
    if (!first.empty() && first.front() == '+') first.remove_prefix(1);
    long long value = 0;
    for (char c : first) {
        // Any character but a digit voids the whole number, so "MAX" and "-5" both give 0, the
        // same as no length.
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        // Capping at each step keeps the value small enough that the next multiplication by ten
        // cannot overflow long long, however many digits follow.
        value = std::min<long long>(value * 10 + (c - '0'), kLargestSize);
    }
    return static_cast<long>(value);
}

// The order of the tests decides names that hold several fragments: INT is looked for first, so
// "POINT" becomes adInteger. A character name the table lacks, such as "MYCHAR(20)", is adVarChar
// with 20, but adLongVarChar when it has no length.
FieldType ByAffinity(const std::string& name, long length) {
    if (name.find("INT") != std::string::npos) return {adInteger, 0};
    if (name.find("CHAR") != std::string::npos || name.find("CLOB") != std::string::npos ||
        name.find("TEXT") != std::string::npos)
        return length > 0 ? FieldType{adVarChar, length} : FieldType{adLongVarChar, 0};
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
    const std::string name = TypeName(std::string_view(upper).substr(0, open));
    long length = 0;
    if (open != std::string::npos) {
        // For "VARCHAR(30)" open is 7 and close is 10, so the two characters from offset 8 are
        // read and length becomes 30. Without a closing parenthesis the rest of the text is taken
        // as the arguments; text after a closing one is not looked at.
        const std::size_t close = upper.find(')', open);
        length = LengthOf(std::string_view(upper).substr(
            open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
    }

    struct Entry {
        const char* name;
        int type;
        bool hasLength;
    };
    static constexpr Entry kEntries[] = {
        {"CHAR", adChar, true},
        {"BPCHAR", adChar, true},  // PostgreSQL's own name for CHAR(n)
        {"CHARACTER", adChar, true},
        {"VARCHAR", adVarChar, true},
        {"CHAR VARYING", adVarChar, true},
        {"CHARACTER VARYING", adVarChar, true},
        {"VARYING CHARACTER", adVarChar, true},
        {"NCHAR", adWChar, true},
        {"NATIONAL CHAR", adWChar, true},
        {"NATIONAL CHARACTER", adWChar, true},
        {"NATIVE CHARACTER", adWChar, true},
        {"NVARCHAR", adVarWChar, true},
        {"NCHAR VARYING", adVarWChar, true},
        {"NATIONAL VARCHAR", adVarWChar, true},
        {"NATIONAL CHAR VARYING", adVarWChar, true},
        {"NATIONAL CHARACTER VARYING", adVarWChar, true},
        {"BINARY", adBinary, true},
        {"VARBINARY", adVarBinary, true},
        {"BINARY VARYING", adVarBinary, true},
        {"TEXT", adLongVarChar, false},
        {"CLOB", adLongVarChar, false},
        {"TINYTEXT", adLongVarChar, false},
        {"MEDIUMTEXT", adLongVarChar, false},
        {"LONGTEXT", adLongVarChar, false},
        {"NTEXT", adLongVarWChar, false},
        {"BLOB", adLongVarBinary, false},
        {"IMAGE", adLongVarBinary, false},
        {"INTEGER", adInteger, false},
        {"INT", adInteger, false},
        {"INT4", adInteger, false},
        {"MEDIUMINT", adInteger, false},
        {"SMALLINT", adSmallInt, false},
        {"INT2", adSmallInt, false},
        {"BIGINT", adBigInt, false},
        {"INT8", adBigInt, false},
        {"UNSIGNED BIG INT", adBigInt, false},
        {"TINYINT", adUnsignedTinyInt, false},
        {"BIT", adBoolean, false},
        {"BOOLEAN", adBoolean, false},
        {"BOOL", adBoolean, false},
        {"REAL", adDouble, false},
        {"FLOAT", adDouble, false},
        {"DOUBLE", adDouble, false},
        {"DOUBLE PRECISION", adDouble, false},
        {"DECIMAL", adNumeric, false},
        {"DEC", adNumeric, false},
        {"NUMERIC", adNumeric, false},
        {"MONEY", adCurrency, false},
        {"SMALLMONEY", adCurrency, false},
        {"DATE", adDBDate, false},
        {"TIME", adDBTime, false},
        {"DATETIME", adDBTimeStamp, false},
        {"DATETIME2", adDBTimeStamp, false},
        {"SMALLDATETIME", adDBTimeStamp, false},
        {"DATETIMEOFFSET", adDBTimeStamp, false},
        {"TIMESTAMP", adDBTimeStamp, false},
        {"UNIQUEIDENTIFIER", adGUID, false},
        {"GUID", adGUID, false},
        {"UUID", adGUID, false},
    };
    // The table has to come before the affinity rules, which would turn BIGINT and SMALLINT into
    // adInteger through their INT, and DATE into adNumeric.
    for (const Entry& entry : kEntries) {
        if (name != entry.name) continue;
        // Numbers that are not a length are dropped here: DECIMAL(10, 2) reports size 0. VARCHAR
        // without a length stays adVarChar with 0.
        return {entry.type, entry.hasLength ? length : 0};
    }
    return ByAffinity(name, length);
}

}  // namespace levelizer::database
