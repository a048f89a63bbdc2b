#pragma once

#include <cstdint>
#include <string>

namespace levelizer {

// A balanced row that could not be written: its values could not be laid out, or the database
// refused it. The output hands it back; the run shows the text and names the record in its
// log.
struct RefusedRow {
    std::int64_t record = 0;  // the tag the row was handed over with: the record's position
    std::string text;         // why, in the words of the layout or of the database

    bool operator==(const RefusedRow&) const = default;
};

}  // namespace levelizer
