#pragma once

#include <cstdint>
#include <optional>

#include "conversion/RunProgress.h"
#include "conversion/RunState.h"
#include "database/Command.h"
#include "output/RefusedRow.h"
#include "output/RowValueLayout.h"

namespace levelizer {

// What the write loop has come to; kept by the caller, so that an error can still say it.
struct WriteCounts {
    std::int64_t recordsDone = 0;  // the record being balanced or written, counted from 1
    std::int64_t rowsWritten = 0;
};

// The run's write loop: every record of state.records in order is balanced and, where
// it yields a row, written with `insertCommand` (values laid out by `values`), progress told after
// each record. Nothing when every row went in and the command kept none.
//
// The balancing runs on a thread of its own, a bounded number of rows ahead of the writing,
// which stays on the calling thread with everything it shows and reports; the rows, their
// order and every outcome are those of balancing and writing one record after the other.
// A row refused, by its values or by the database, ends the loop and is its result, for the
// caller to show (the rows before it are written). Any other error, of either side, ends it by
// propagating once the rows balanced before it have been written and sent; a refusal among
// those ends it as that row's refusal instead. The hierarchy is only read, by both threads, and
// must not change during the loop; the balancing writes only scratch of its own.
[[nodiscard]] std::optional<RefusedRow> WriteBalancedRows(const RunState& state,
                                                          database::Command& insertCommand,
                                                          const RowValueLayout& values,
                                                          RunProgress& progress,
                                                          WriteCounts& counts);

}  // namespace levelizer
