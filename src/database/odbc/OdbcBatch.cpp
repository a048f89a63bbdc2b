/*
 * Keeps rows column by column, each column's values end to end in one string with the offsets
 * where they end, and copies them into fixed-width slots once the batch is to be bound. The first
 * row of an empty batch sets the layout and each column's text form. Add does not compare later
 * rows with that layout, so Takes has to be asked first. The longest value and largest scale grow
 * with the rows and decide the binding and the slot width.
 */
#include "database/odbc/OdbcBatch.h"

#include <algorithm>

#include "database/DataType.h"
#include "database/NullValue.h"
#include "database/odbc/OdbcText.h"

namespace levelizer::database {

namespace {

bool IsDecimal(int type) {
    return type == adDecimal || type == adNumeric;
}

}  // namespace

void OdbcBatch::Add(std::span<const Parameter> parameters, std::span<const std::string_view> values,
                    std::int64_t tag) {
    if (Empty()) {
        // A type that cannot be bound fails now, for the row that brought it; the later rows
        // of the batch have the same types.
        for (const Parameter& p : parameters) BindingForParameter(p.Type, p.Size, 0, 0, p.Name);
        layout_.assign(parameters.begin(), parameters.end());
        for (Parameter& p : layout_) p.Value.clear();
        // Columns left from an earlier batch are reused: Clear has emptied their buffers, and only
        // the form has to be set again.
        columns_.resize(parameters.size());
        for (std::size_t i = 0; i < parameters.size(); ++i)
            columns_[i].form = ParameterForm(parameters[i].Type, textValues_);
    }
    // Declared outside the try so that the handler knows which column was being filled when the
    // value failed.
    std::size_t done = 0;
    try {
        for (; done < parameters.size(); ++done) {
            const Parameter& p = parameters[done];
            Column& column = columns_[done];
            if (const std::size_t bad =
                    AppendForDriver(values[done], column.form, column.bytes, scratch_);
                bad != kValidUtf8)
                ThrowNotUtf8("value of the parameter '" + p.Name + "'", bad);
        }
    } catch (...) {
        // Take back what this row put in, so that the kept rows are as they were.
        for (std::size_t i = 0; i <= done && i < columns_.size(); ++i) {
            Column& column = columns_[i];
            // The last recorded end still belongs to the previous row, so cutting there also drops
            // a value that was only partly appended.
            column.bytes.resize(column.ends.empty() ? 0 : column.ends.back());
        }
        throw;
    }
    // Runs only after every value was converted, so a refused value leaves the ends, null flags,
    // longest and scale untouched.
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        Column& column = columns_[i];
        const std::size_t begin = column.ends.empty() ? 0 : column.ends.back();
        column.longest =
            std::max(column.longest, (column.bytes.size() - begin) / UnitBytes(column.form));
        if (IsDecimal(layout_[i].Type))
            column.scale = std::max(column.scale, DecimalScaleOf(values[i]));
        column.ends.push_back(column.bytes.size());
        column.nulls.push_back(IsNullValue(values[i]));
    }
    // Rows and Empty count the tags, so the row joins the batch only here.
    tags_.push_back(tag);
}

// With ends 3, 3 and 8, row 1 is empty and row 2 is bytes 3 to 8. The view points into the
// column's buffer, so a later Add or Clear can invalidate it.
std::string_view OdbcBatch::Value(std::size_t column, std::size_t row) const {
    const Column& c = columns_[column];
    if (c.nulls[row]) return NullValue();
    const std::size_t begin = row == 0 ? 0 : c.ends[row - 1];
    return std::string_view(c.bytes.data() + begin, c.ends[row] - begin);
}

bool OdbcBatch::Takes(std::span<const Parameter> parameters) const {
    if (Empty()) return true;
    if (parameters.size() != layout_.size()) return false;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const Parameter& p = parameters[i];
        const Parameter& kept = layout_[i];
        if (p.Type != kept.Type || p.Size != kept.Size || p.Name != kept.Name) return false;
    }
    return true;
}

std::size_t OdbcBatch::ArrayBytesWith(std::span<const std::string_view> values) const {
    // A UTF-8 text never has more UTF-16 units than bytes, nor more bytes in the driver's
    // UTF-8 (which joins surrogate pairs) than in the program's.
    std::size_t rowBytes = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::size_t kept = i < columns_.size() ? columns_[i].longest : 0;
        // One long value widens the slot of every row: nine kept rows and a new value of 1000
        // bytes make ten slots of 1001 units.
        const std::size_t slot = std::max(kept, values[i].size()) + 1;
        rowBytes += slot * sizeof(char16_t) + sizeof(SQLLEN);
    }
    return (Rows() + 1) * rowBytes;
}

ParameterBinding OdbcBatch::Binding(std::size_t column) const {
    const Parameter& p = layout_[column];
    return BindingForParameter(p.Type, p.Size, columns_[column].longest, columns_[column].scale,
                               p.Name);
}

void OdbcBatch::LayOut(std::vector<BoundArray>& arrays) const {
    arrays.resize(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Column& column = columns_[i];
        BoundArray& array = arrays[i];
        array.binding = Binding(i);
        array.form = column.form;
        // Room for the terminator some drivers look for.
        array.slot = (column.longest + 1) * UnitBytes(column.form);
        // Zero filling ends and pads shorter values and wipes what an earlier batch left in the
        // reused memory.
        array.values.assign(Rows() * array.slot, '\0');
        array.lengths.resize(Rows());
        for (std::size_t row = 0; row < Rows(); ++row) {
            const std::string_view value = Value(i, row);
            std::copy(value.begin(), value.end(), array.values.begin() + row * array.slot);
            // Lengths are in bytes without the terminator; an empty text has 0, which keeps it
            // apart from NULL.
            array.lengths[row] =
                IsNullValue(value) ? SQL_NULL_DATA : static_cast<SQLLEN>(value.size());
        }
    }
}

void OdbcBatch::Clear() {
    for (Column& column : columns_) {
        column.bytes.clear();
        column.ends.clear();
        column.nulls.clear();
        // Left standing, an old long value would widen the next batch's slots.
        column.longest = 0;
        column.scale = 0;
    }
    tags_.clear();
}

}  // namespace levelizer::database
