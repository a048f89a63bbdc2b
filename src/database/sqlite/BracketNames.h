#pragma once

#include <string>
#include <string_view>

namespace levelizer::database::sqlite {

// The callers write statements for SQL Server, whose quoted names stand in square brackets
// with a closing bracket doubled inside. SQLite reads [...] too, but without any escape, so a
// name holding "]" would end early there. Every bracket-quoted name is therefore rewritten in
// the standard double-quoted form ("" for a '"' inside), which SQLite reads exactly. Text in
// string literals, double-quoted names and comments, and everything outside brackets, stays as
// it is; an unterminated bracket is left for SQLite to refuse.
std::string TranslateBracketNames(std::string_view statement);

}  // namespace levelizer::database::sqlite
