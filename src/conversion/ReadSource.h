#pragma once

#include <string>

#include "conversion/RunSettings.h"
#include "conversion/RunState.h"
#include "database/Connection.h"

namespace levelizer {

enum class SourceOutcome {
    RowsRead,     // at least one row was read (it may have given no record)
    EmptySource,  // the query delivered no row at all
};

// Reads the input table of `settings` into `state`: sets the run flags from the settings, has the
// source query built and reads it once on `connection`, takes the field information from the first
// row, and enters every row into the hierarchy (AddSourceRow) in the order the database
// delivers the rows.
//
// The reader is opened and closed here, on both outcomes and on every error, so the caller has
// no reader to close, also not after the empty-source outcome.
//
// Errors that end the run, each naming the column or keys concerned: those of the database
// and of the source query (9 for a two-part child setting with a one-part parent setting);
// 457 for a child lookup key that occurs twice, letter case ignored; 5 for an empty child key
// with a parent (single-part keys, no context), and for a two-part key part that holds a
// comma (the parts are kept joined by a comma, so such a part would be split wrongly when the
// row is written); 6 for a defined size above 32767 where a size is taken; 94 for a null
// Child1 with single-part keys, and for a null AccDesc or Context when taken.
SourceOutcome ReadSource(RunState& state, database::Connection& connection,
                         const RunSettings& settings);

}  // namespace levelizer
