#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace levelizer::database {

// An INSERT of one row of parameter markers, "INSERT INTO t (a, b) VALUES (?, ?)", as the same
// INSERT of many rows: "... VALUES (?, ?), (?, ?), ...". One such statement takes many rows in
// one round trip on every database, and it is atomic on its own: either all its rows are
// written or none.
class MultiRowInsert {
public:
    // Nothing when the statement does not end in VALUES and one parenthesised row (text in
    // literals, quoted names and comments is never taken for structure).
    static std::optional<MultiRowInsert> From(std::string_view statement);

    // The statement with `rows` rows of markers.
    std::string Text(std::size_t rows) const;

private:
    MultiRowInsert(std::string head, std::string row)
        : head_(std::move(head)), row_(std::move(row)) {}
    std::string head_;  // up to and including VALUES and the blank after it
    std::string row_;   // "(?, ?)"
};

}  // namespace levelizer::database
