#pragma once

#include <string>
#include <string_view>

namespace levelizer {

// The messages a run leaves in its log file for the host, at most one per run and without a
// line end. Only the input table and the two key column settings ever stand in them.
inline constexpr std::string_view kLogNoConnection =
    "The connection to the database could not be established";
inline constexpr std::string_view kLogSuccess = "Levelizer run was successful";

inline std::string LogEmptySource(std::string_view inputTable) {
    return "The file " + std::string(inputTable) + " does not contain any records!";
}

// A top record's row has no parent to name; any other row's message names the two key column
// settings around an apostrophe.
inline std::string LogRecordNotInserted(bool topRecord, std::string_view childColumn,
                                        std::string_view parentColumn) {
    std::string message = "Record could not be inserted!";
    if (!topRecord) {
        message += childColumn;
        message += '\'';
        message += parentColumn;
    }
    return message;
}

}  // namespace levelizer
