#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "database/Command.h"

namespace levelizer {

// Hands one balanced row to the command: `values` holds one view for each parameter of the
// command, as RowValueLayout lays them out, and they must stay valid until the row has been
// sent (FlushBalancedRows at the latest). The row is handed over under `rowTag` (the record's
// position), and the command may keep it and send it later in a batch with the rows that
// follow (see Command::ExecuteDeferred). So the failure may be that of an earlier row, refused
// when its batch was sent; a row that fails here comes after the rows kept before it, which
// are sent first. On false the first failure in row order has been shown in a message box
// captioned "Levelizer", and `failedRow` holds the tag of the row it belongs to; that row and
// every later one are not written.
bool InsertBalancedRow(database::Command& cmdInsert, std::span<const std::string_view> values,
                       std::int64_t rowTag, std::int64_t& failedRow);

// A row whose values could not be laid out (`why`), handled as InsertBalancedRow handles one:
// the rows kept before it are sent first, and a refusal among them is the failure reported;
// otherwise `why` is shown and `failedRow` is `rowTag`. Always false.
bool RefuseBalancedRow(database::Command& cmdInsert, const std::string& why, std::int64_t rowTag,
                       std::int64_t& failedRow);

// Sends the rows that the command still keeps. True when they all went in; otherwise the
// refused row's error has been shown as InsertBalancedRow shows one, `failedRow` holds its
// tag, and the result is false.
bool FlushBalancedRows(database::Command& cmdInsert, std::int64_t& failedRow);

}  // namespace levelizer
