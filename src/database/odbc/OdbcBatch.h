#pragma once

#include "database/odbc/OdbcApi.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/Parameter.h"
#include "database/odbc/OdbcText.h"
#include "database/odbc/OdbcTypes.h"

namespace levelizer::database {

// The rows of a statement kept to be sent together as parameter arrays: every parameter's
// values column by column, in the form the driver is to get them (ParameterForm), with the tag
// that its caller gave each row. The rows of one batch share one parameter layout (names,
// types and sizes), since the arrays are bound once for all of them.
class OdbcBatch {
public:
    // One parameter's values laid out as an ODBC array: each value in a slot of `slot` bytes,
    // its length in bytes beside it.
    struct BoundArray {
        ParameterBinding binding;
        TextForm form = TextForm::kUtf16;
        std::size_t slot = 0;
        std::vector<char> values;
        std::vector<SQLLEN> lengths;
    };

    // `textValues` is the connection's form of text values.
    explicit OdbcBatch(TextForm textValues = TextForm::kUtf16) : textValues_(textValues) {}

    // Keeps one row: the values given apart from the parameters, one for each in order.
    // Throws Error for a value that cannot be sent (not UTF-8, a type without an SQL type),
    // leaving the batch as it was.
    void Add(std::span<const Parameter> parameters, std::span<const std::string_view> values,
             std::int64_t tag);

    std::size_t Rows() const { return tags_.size(); }
    bool Empty() const { return tags_.empty(); }
    std::int64_t Tag(std::size_t row) const { return tags_[row]; }
    // The parameters of the batch's rows, without values: what a row-by-row send binds.
    std::span<const Parameter> Layout() const { return layout_; }
    // A value as the driver is to get it, in the form of its column; NullValue() for NULL.
    std::string_view Value(std::size_t column, std::size_t row) const;
    TextForm Form(std::size_t column) const { return columns_[column].form; }
    // How a column's parameter is bound for every value the batch holds (BindingForParameter
    // with the column's longest value and largest scale), and the bytes of its longest value.
    ParameterBinding Binding(std::size_t column) const;
    std::size_t LongestBytes(std::size_t column) const {
        return columns_[column].longest * UnitBytes(columns_[column].form);
    }

    // Whether a row of these parameters can join the rows kept: the same layout.
    bool Takes(std::span<const Parameter> parameters) const;
    // The bytes that the arrays would take with one more row of these values; an upper bound,
    // so that one long value cannot blow up a whole batch's arrays unnoticed.
    std::size_t ArrayBytesWith(std::span<const std::string_view> values) const;

    // Lays every column out for column-wise binding, reusing the arrays' memory.
    void LayOut(std::vector<BoundArray>& arrays) const;

    void Clear();

private:
    struct Column {
        TextForm form = TextForm::kUtf16;
        std::string bytes;              // the column's values one after another
        std::vector<std::size_t> ends;  // where each row's value ends in `bytes`
        std::vector<bool> nulls;        // which rows' values are NULL (and take no bytes)
        std::size_t longest = 0;        // in code units of the form
        SQLSMALLINT scale = 0;          // the largest decimal scale
    };

    TextForm textValues_;
    std::vector<Parameter> layout_;
    std::vector<Column> columns_;
    std::vector<std::int64_t> tags_;
    std::u16string scratch_;
};

}  // namespace levelizer::database
