#pragma once

#include <string>

#include "common/Layout.h"

namespace levelizer::bench {

// The balanced table computed in SQLite itself, as a user would write it instead of running
// levelizer: one INSERT ... SELECT over a recursive CTE that walks from the tops down and
// carries the ancestors on levels 1 to L. For a hierarchy without rings it yields the rows
// levelizer writes; nodes on a ring and everything below them are reached by no walk from a
// top and get no row.
std::string CteInsertSql(const Layout& layout, const std::string& filler, bool includeParents);

}  // namespace levelizer::bench
