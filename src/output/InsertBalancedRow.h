#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/Command.h"
#include "output/InsertPlan.h"
#include "output/OutputLayout.h"
#include "output/RowValueLayout.h"

namespace levelizer {

// Writes one balanced row: every parameter of `cmdInsert` gets its value (the row's keys,
// description and context from `row`, the ancestor levels from `LevelBuffer` at the cells
// layout.cells names), then the command runs once. A blank parent key, or a blank first part
// of a two-part one, is written as layout.FillLength() underscores, or as NULL where the parent
// field is of no character type (see RowValueLayout).
//
// Returns true when the row was inserted. On any failure the error's text is shown in a
// message box captioned "Levelizer" and the result is false.
//
// `plan` is the one PrepareInsertCommand handed out with the command for `layout`, or one
// found for the command with FindInsertPlan. The form without a plan finds it for every row.
bool InsertBalancedRow(database::Command& cmdInsert, const InsertPlan& plan,
                       const OutputLayout& layout, const RowValues& row,
                       const std::vector<std::string>& LevelBuffer);

bool InsertBalancedRow(database::Command& cmdInsert, const OutputLayout& layout,
                       const RowValues& row, const std::vector<std::string>& LevelBuffer);

// The form for a run that writes many rows: the row is handed to the command under `rowTag`
// (the record's position), and the command may keep it and send it later in a batch with the
// rows that follow (see Command::ExecuteDeferred). So the failure may be that of an earlier
// row, refused when its batch was sent; a row that fails here comes after the rows kept
// before it, which are sent first. On false the first failure in row order has been shown as
// above, and `failedRow` holds the tag of the row it belongs to; that row and every later one
// are not written. The caller sends the last kept rows with FlushBalancedRows.
bool InsertBalancedRow(database::Command& cmdInsert, const InsertPlan& plan,
                       const OutputLayout& layout, const RowValues& row,
                       const std::vector<std::string>& LevelBuffer, std::int64_t rowTag,
                       std::int64_t& failedRow);

// The same for a row whose values have been laid out already (RowValueLayout), one view for
// each parameter of the command: they are handed to the command as they are, and must stay
// valid until the row has been sent (FlushBalancedRows at the latest).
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
