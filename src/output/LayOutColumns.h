#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "database/DataType.h"
#include "output/InsertPlan.h"
#include "output/OutputLayout.h"

namespace levelizer {

// The one place that knows the output columns of a layout in table order: the key columns,
// the description and the context, one group per level above the child's own, Child_Prefix.
// `place(name, type, field)` is called for each column and returns the column's parameter
// position; `field` names the source query's field the column follows ("" for markers), for
// error texts. The positions come back as the plan.
template <class Place>
InsertPlan LayOutColumns(const OutputLayout& layout, Place&& place) {
    const SourceFields& f = layout.fields;
    const FieldType description{database::adVarChar, f.descSize};
    const FieldType marker{database::adChar, 1};

    InsertPlan plan;
    if (layout.twoPartKey) {
        plan.child = place(layout.child, f.child1, "Child1");
        plan.childTwo = place(layout.childTwo, f.child2, "Child2");
        plan.parent = place(layout.parent, f.parent1, "Parent1");
        plan.parentTwo = place(layout.parentTwo, f.parent2, "Parent2");
    } else {
        plan.child = place(layout.child, f.child1, "Child1");
        plan.parent = place(layout.parent, f.parent1, "Parent1");
    }
    if (layout.description) plan.description = place(layout.descColumn, description, "AccDesc");
    if (layout.context) plan.context = place(layout.contextColumn, f.context, "Context");

    // The child's own level is the key columns and Child_Prefix.
    const int levels = layout.LevelCount();
    if (levels > 1) plan.levels.reserve(static_cast<std::size_t>(levels - 1));
    for (int n = 1; n < levels; ++n) {
        const std::string number = std::to_string(n);
        InsertPlan::LevelGroup group;
        if (layout.twoPartKey) {
            group.key = place("Level_" + number + "ColOne", f.child1, "Child1");
            group.keyTwo = place("Level_" + number + "ColTwo", f.child2, "Child2");
        } else {
            group.key = place("Level_" + number, f.child1, "Child1");
        }
        if (layout.description) group.description = place("Desc_" + number, description, "AccDesc");
        group.prefix = place("Prefix_" + number, marker, "");
        plan.levels.push_back(std::move(group));
    }
    plan.childPrefix = place("Child_Prefix", marker, "");
    return plan;
}

}  // namespace levelizer
