#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "output/InsertPlan.h"
#include "output/OutputLayout.h"

namespace levelizer {

// The values of one balanced row that do not come from the level cells: the record's keys
// (two-part keys as their parts joined by a comma), its description and its context.
struct RowValues {
    std::string_view child;
    std::string_view parent;
    std::string_view description;
    std::string_view context;
};

// Lays a balanced row out as the values of the insert command's parameters, in their order,
// as views: the keys, description and context from the row, the ancestor levels from the
// level cells at the positions layout.cells names, the halves of two-part keys as views into
// the keys. Nothing is copied, so the values are only as lasting as the texts they show; the
// one text of its own, the parent filler, lives as long as this object.
class RowValueLayout {
public:
    // `plan` and `layout` must outlive this object; `parameterCount` is the command's.
    RowValueLayout(const InsertPlan& plan, const OutputLayout& layout, std::size_t parameterCount);

    // The number of values of a row: one for each parameter of the command.
    std::size_t Count() const { return count_; }

    // Puts the row's value of every parameter the plan names into `values` (Count() views;
    // the others are left as they are). A blank parent key, or a blank first part of a two-part
    // one, becomes layout.FillLength() underscores where the parent field is of a character
    // type, and database::NullValue() where it is of any other. Throws Error for a key without
    // the second part that two-part keys need and for a negative filler length with a blank
    // parent: the row is refused. Level cells that do not reach the row's Child_Prefix cell, or
    // fewer values than the command's, are an InternalFault. A filler's view points into this
    // object: keep it while the views are used.
    void LayOut(const RowValues& row, std::span<const std::string_view> levelCells,
                std::span<std::string_view> values) const;

private:
    std::string_view Parent(std::string_view value) const;

    const InsertPlan& plan_;
    const OutputLayout& layout_;
    std::size_t count_;
    std::string filler_;
};

}  // namespace levelizer
