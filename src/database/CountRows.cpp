/*
 * Runs a one-value query and turns its text into a number, treating a missing row, a null and
 * unreadable text alike as failure.
 */
#include "database/CountRows.h"

#include <charconv>

#include "database/QuoteName.h"
#include "database/Recordset.h"
#include "platform/Error.h"

namespace levelizer::database {

std::int64_t CountRows(Connection& connection, const std::string& table) {
    Recordset count;
    count.Open("SELECT COUNT(*) AS TableRows FROM " + QuoteName(table), connection);
    std::int64_t rows = -1;
    if (!count.Eof()) {
        const std::optional<std::string_view> text = count.Fields("TableRows").Value();
        if (text) {
            const auto [end, error] =
                std::from_chars(text->data(), text->data() + text->size(), rows);
            // The number must fill the whole text: for "12x" from_chars reports success with 12
            // but stops at the x, so -1 is put back.
            if (error != std::errc() || end != text->data() + text->size()) rows = -1;
        }
    }
    count.Close();
    if (rows < 0)
        throw Error(Error::kDatabase, "the database gave no row count for " + QuoteName(table));
    return rows;
}

}  // namespace levelizer::database
