#pragma once

#include <string>
#include <string_view>

namespace levelizer::database {

// The callers write statements for SQL Server, whose quoted names stand in square brackets
// with a closing bracket doubled inside. Other engines quote names with a character of their
// own (SQLite and PostgreSQL '"', MariaDB '`'); SQLite reads [...] too, but without any escape,
// so a name holding "]" would end early there. Every bracket-quoted name is therefore rewritten
// between two `quote` characters, with a `quote` inside doubled, which each of them reads
// exactly. Text in string literals, double-quoted names and comments, and everything outside
// brackets, stays as it is; an unterminated bracket is left for the engine to refuse.
std::string TranslateBracketNames(std::string_view statement, char quote = '"');

}  // namespace levelizer::database
