#pragma once

#include <cstdint>
#include <string>

#include "common/Layout.h"

namespace levelizer::bench {

struct Measurement {
    double seconds = 0;
    std::int64_t rows = 0;
    std::int64_t bytes = 0;  // text bytes read (read floor only)
};

// The source query alone: open the file, run the SELECT, take every value of every row as
// text, close. All of it is timed.
Measurement MeasureRead(const std::string& path, const Layout& layout);

// The balanced rows, computed first and not timed, inserted into the empty output table with
// one prepared statement in one transaction. Timed from preparing the statement to the commit.
// With commitEvery > 0 the transaction is committed and begun anew after that many rows, to
// show what committing in batches costs.
Measurement MeasureWrite(const std::string& path, const Layout& layout, bool includeParents,
                         long long commitEvery = 0);

// What SQLite itself needs for the output: the exact values of every row, computed first and
// laid out one row after the other in one block, bound straight from there, one prepared
// statement, one transaction, SQLite's default journal (or, `journalOff`, no journal and no
// syncing). Timed from preparing the statement to the commit. With `programBatches` the rows
// are committed in the batches the program's SQLite backend commits in (5,000 rows, each further
// batch twice the one before up to 80,000), which keep what was written when a run fails later.
Measurement MeasureLimit(const std::string& path, const Layout& layout, bool includeParents,
                         bool journalOff, bool programBatches = false);

// The recursive CTE as one INSERT ... SELECT in its own transaction. Timed around the
// statement.
Measurement MeasureCte(const std::string& path, const Layout& layout, bool includeParents);

// Compares the output tables of two files as sets of rows; prints what differs. True when
// they hold the same rows.
bool CompareOutputs(const std::string& path, const std::string& otherPath, const Layout& layout);

}  // namespace levelizer::bench
