#pragma once

#include <string>
#include <string_view>

namespace levelizer::database {

// A table or column name from the settings as it is written into statement text: surrounding
// blanks removed, enclosed in square brackets with each "]" inside doubled; a dotted name
// (schema and table) quoted part by part, each part without its surrounding blanks. A part
// that the settings already give in square brackets ("[dbo].[My.Table]", "[a]]b]") is taken as
// quoted, so a dot inside it does not split it; it is written again in the same canonical
// form. Whatever the input, the result is only well-formed quoted identifiers joined by dots:
// no setting can end a name early and add text of its own to a statement. An empty name, or
// a part of blanks only, becomes the empty identifier [] (which the database refuses).
std::string QuoteName(std::string_view name);

}  // namespace levelizer::database
