#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "database/Command.h"
#include "output/RefusedRow.h"

namespace levelizer {

// Hands one balanced row to the command: `values` holds one view for each parameter of the
// command, as RowValueLayout lays them out, and they must stay valid until the row has been
// sent (FlushBalancedRows at the latest). The row is handed over under `rowTag` (the record's
// position), and the command may keep it and send it later in a batch with the rows that
// follow (see Command::ExecuteDeferred). So the refusal may be that of an earlier row, refused
// when its batch was sent; a row that fails here comes after the rows kept before it, which
// are sent first. The result is the first refusal in row order, if there is one: that row and
// every later one are not written. Nothing is shown; the caller reports the refusal.
[[nodiscard]] std::optional<RefusedRow> InsertBalancedRow(database::Command& insertCommand,
                                                          std::span<const std::string_view> values,
                                                          std::int64_t rowTag);

// A row whose values could not be laid out (`why`), handled as InsertBalancedRow handles one:
// the rows kept before it are sent first, and a refusal among them is the refusal returned;
// otherwise it is this row's, with `why`.
[[nodiscard]] RefusedRow RefuseBalancedRow(database::Command& insertCommand, std::string why,
                                           std::int64_t rowTag);

// Sends the rows that the command still keeps. The refusal of one of them, if the database
// refused one; nothing when they all went in.
[[nodiscard]] std::optional<RefusedRow> FlushBalancedRows(database::Command& insertCommand);

}  // namespace levelizer
