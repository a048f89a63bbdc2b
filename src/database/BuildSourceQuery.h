#pragma once

#include <string>
#include <string_view>

namespace levelizer::database {

// The SELECT through which a run reads the input table. Its result columns, in this order:
// Child1, Child2 (two-part key), Parent1, Parent2 (two-part key), AccDesc (description),
// Context (context). Keys and context are right-trimmed by the server, the description is
// not. With a two-part key each column setting is split at every comma: the first part serves
// for Child1/Parent1, the second for Child2/Parent2, further parts are ignored; without it a
// setting is one name, commas or not. Every name is quoted by QuoteName.
//
// Error 9 (out of range) when the two-part flag is set and either setting has no second part.
std::string BuildSourceQuery(std::string_view sInputTable, std::string_view sChildColumn,
                             std::string_view sParentColumn, bool bDescription, bool bContext,
                             std::string_view sDescColumn, std::string_view sContextColumn,
                             bool bTwoPartKey);

}  // namespace levelizer::database
