#pragma once

#include <string>
#include <string_view>

namespace levelizer::database {

// The table a statement of the callers reads or writes: the name after its first FROM or INTO,
// for messages that say which table a wait or a refusal is about. Empty when the statement
// names none.
struct StatementTableName {
    std::string written;  // as the statement writes it: "[dbo].[Units]"
    std::string plain;    // its parts as they are, joined by dots: "dbo.Units"
};
StatementTableName StatementTable(std::string_view statement);

}  // namespace levelizer::database
