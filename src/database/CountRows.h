#pragma once

#include <cstdint>
#include <string>

#include "database/Connection.h"

namespace levelizer::database {

// How many rows `table` holds now, read by one SELECT COUNT(*) over the connection, which
// bounds its wait as it bounds every statement's. The name goes in quoted (QuoteName).
// Throws the database's error when the table cannot be read.
std::int64_t CountRows(Connection& connection, const std::string& table);

}  // namespace levelizer::database
