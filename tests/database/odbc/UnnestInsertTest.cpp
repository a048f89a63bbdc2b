// The INSERT over column arrays: which statements take that form, what the server is sent for
// a batch, and which column types the arrays may carry values to.

#include "database/odbc/UnnestInsert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "database/DataType.h"
#include "database/NullValue.h"
#include "database/odbc/PostgresArrayInsert.h"

namespace levelizer::database {
namespace {

TEST(UnnestInsert, TakesOnlyAnInsertOfOneMarkerPerBracketedColumn) {
    struct Case {
        const char* statement;
        const char* table;  // nullptr: no such form
        std::vector<std::string> columns;
        const char* text;  // for element types text, int4, text...
    } cases[] = {
        {"INSERT INTO [T] ([a],[b]) VALUES (?,?)",
         "[T]",
         {"a", "b"},
         "INSERT INTO [T] ([a],[b]) SELECT unnest(CAST(? AS text[])), unnest(CAST(? AS int4[]))"},
        {"INSERT INTO [dbo].[My.Table] ([a]]b], [Unit Code]) VALUES ( ? , ? )",
         "[dbo].[My.Table]",
         {"a]b", "Unit Code"},
         "INSERT INTO [dbo].[My.Table] ([a]]b], [Unit Code]) SELECT unnest(CAST(? AS text[])), "
         "unnest(CAST(? AS int4[]))"},
        // Brackets that look like structure stay names.
        {"INSERT INTO [VALUES (] ([?)]) VALUES (?)",
         "[VALUES (]",
         {"?)"},
         "INSERT INTO [VALUES (] ([?)]) SELECT unnest(CAST(? AS text[]))"},
        {"INSERT INTO [T] ([a],[b]) VALUES (?)", nullptr, {}, nullptr},
        {"INSERT INTO [T] ([a]) VALUES (?,?)", nullptr, {}, nullptr},
        {"INSERT INTO [T] ([a]) VALUES ('x')", nullptr, {}, nullptr},
        {"INSERT INTO [T] ([a]) VALUES (?), (?)", nullptr, {}, nullptr},
        {"INSERT INTO [T] ([a]) VALUES (?) RETURNING [a]", nullptr, {}, nullptr},
        {"INSERT INTO T (a) VALUES (?)", nullptr, {}, nullptr},
        {"INSERT INTO [T] ([a]) SELECT ?", nullptr, {}, nullptr},
        {"UPDATE [T] SET [a] = ?", nullptr, {}, nullptr},
        {"INSERT INTO [T] ([a]) VALUES (?) -- ",
         "[T]",
         {"a"},
         "INSERT INTO [T] ([a]) SELECT unnest(CAST(? AS text[]))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        const auto insert = UnnestInsert::From(c.statement);
        if (!c.table) {
            EXPECT_FALSE(insert.has_value());
            continue;
        }
        ASSERT_TRUE(insert.has_value());
        EXPECT_EQ(insert->Table(), c.table);
        EXPECT_EQ(insert->Columns(), c.columns);
        const std::vector<std::string_view> types = {"text", "int4"};
        EXPECT_EQ(UnnestInsert::Text(insert->Head(), std::span(types).first(std::min<std::size_t>(
                                                         2, insert->Columns().size()))),
                  c.text);
    }
}

std::string AsUtf16Bytes(std::u16string_view text) {
    std::string bytes(text.size() * sizeof(char16_t), '\0');
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

// Every value comes back from the server as itself: quoted, so that braces, commas, blanks, an
// empty text and the word NULL are values, with a quote or backslash escaped; only a NULL
// (std::nullopt here) is the bare NULL.
TEST(UnnestInsert, ArrayLiteralKeepsEveryValueAsItIs) {
    struct Case {
        std::vector<std::optional<std::u16string>> values;
        const char16_t* literal;
    } cases[] = {
        {{}, u"{}"},
        {{u""}, u"{\"\"}"},
        {{u"A1", u"NULL", u" b ", u"{x,y}"}, u"{\"A1\",\"NULL\",\" b \",\"{x,y}\"}"},
        {{u"say \"hi\"", u"C:\\dir\\", u"\\\""},
         u"{\"say \\\"hi\\\"\",\"C:\\\\dir\\\\\",\"\\\\\\\"\"}"},
        {{u"Zürich \U0001D11E", u"line\nnext\ttab"},
         u"{\"Zürich \U0001D11E\",\"line\nnext\ttab\"}"},
        // Units whose low byte is that of a quote or backslash are other characters.
        {{u"\u2222\u225C"}, u"{\"\u2222\u225C\"}"},
        {{std::nullopt}, u"{NULL}"},
        {{u"A", std::nullopt, u"", u"NULL", std::nullopt}, u"{\"A\",NULL,\"\",\"NULL\",NULL}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.literal));
        // The texts are made first, so that the views of them stay where they are.
        std::vector<std::string> wide, narrow;
        for (const auto& v : c.values) {
            wide.push_back(AsUtf16Bytes(v.value_or(u"")));
            narrow.push_back(Utf16ToUtf8(v.value_or(u"")));
        }
        std::vector<std::string_view> wideViews, narrowViews;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            wideViews.push_back(c.values[i] ? std::string_view(wide[i]) : NullValue());
            narrowViews.push_back(c.values[i] ? std::string_view(narrow[i]) : NullValue());
        }
        std::string literal = "kept";
        AppendArrayLiteral(wideViews, TextForm::kUtf16, literal);
        EXPECT_EQ(literal, "kept" + AsUtf16Bytes(c.literal));

        literal.clear();
        AppendArrayLiteral(narrowViews, TextForm::kUtf8, literal);
        EXPECT_EQ(literal, Utf16ToUtf8(c.literal));
    }
}

TEST(UnnestInsert, ArraysCarryOnlyWhatTheColumnReadsAsTheParameterWould) {
    using namespace postgres_type;
    constexpr std::int64_t kDate = 1082, kJson = 114, kNumeric = 1700, kDomain = 16390;
    struct Case {
        int parameter;
        std::int64_t column;
        const char* element;  // nullptr: not over arrays
    } cases[] = {
        {adVarChar, kVarchar, "pg_catalog.text"},
        {adVarWChar, kBpchar, "pg_catalog.text"},
        {adLongVarChar, kText, "pg_catalog.text"},
        {adChar, kVarchar, "pg_catalog.text"},
        {adVarChar, kInt4, nullptr},
        {adVarChar, kJson, nullptr},
        {adVarChar, kDomain, nullptr},
        {adVarChar, kDate, nullptr},
        {adInteger, kInt4, "pg_catalog.int4"},
        {adInteger, kInt8, "pg_catalog.int8"},
        {adInteger, kInt2, nullptr},
        {adSmallInt, kInt2, "pg_catalog.int2"},
        {adBigInt, kInt4, nullptr},
        {adInteger, kVarchar, nullptr},
        {adInteger, kNumeric, nullptr},
        {adDecimal, kNumeric, nullptr},
        {adDBDate, kDate, nullptr},
    };
    for (const auto& c : cases) {
        const auto element = ArrayElementType(c.parameter, c.column);
        if (c.element)
            EXPECT_EQ(element, c.element) << c.parameter << " " << c.column;
        else
            EXPECT_FALSE(element.has_value()) << c.parameter << " " << c.column << " " << *element;
    }
}

}  // namespace
}  // namespace levelizer::database
