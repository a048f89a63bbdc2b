#pragma once

#include <string>
#include <string_view>

#include "database/ColumnSettings.h"

namespace levelizer::database {

// The SELECT through which a run reads `inputTable`. Its result columns, in this order: Child1,
// Child2 (two-part key), Parent1, Parent2 (two-part key), AccDesc (a description column is
// set), Context (a context column is set). Keys and context are right-trimmed by the server,
// the description is not. With a two-part key each key setting is split at every comma: the
// first part serves for Child1/Parent1, the second for Child2/Parent2, further parts are
// ignored; without it a setting is one name, commas or not. Every name is quoted by QuoteName.
//
// Error 9 (out of range) for a two-part key whose parent setting has no second part.
std::string BuildSourceQuery(const ColumnSettings& columns, std::string_view inputTable);

}  // namespace levelizer::database
