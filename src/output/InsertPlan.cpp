/*
 * Finds a plan for an existing command by running the shared column walk with a look-up by name
 * where PrepareInsertCommand creates parameters.
 */
#include "output/InsertPlan.h"

#include <string_view>

#include "database/Command.h"
#include "output/LayOutColumns.h"

namespace levelizer {

InsertPlan FindInsertPlan(const database::Command& command, const OutputLayout& layout) {
    const database::Parameters& parameters = command.Parameters();
    return LayOutColumns(layout, [&](std::string_view name, const FieldType&, std::string_view) {
        return parameters.IndexOf(name);
    });
}

}  // namespace levelizer
