#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/Command.h"
#include "output/InsertPlan.h"

namespace levelizer {

// Writes one balanced row: every parameter of `cmdInsert` gets its value (the row's keys,
// description and context from the arguments, the ancestor levels from `LevelBuffer`: cells
// 3n-2 key, 3n-1 description, 3n marker for level n, and cell 3 x iLevelCount for
// Child_Prefix), then the command runs once. A blank parent key, or a blank first part of a
// two-part one, is written as iFillLength underscores.
//
// Returns true when the row was inserted. On any failure the error's text is shown in a
// message box captioned "Levelizer" and the result is false.
//
// The settings (sChildColumn to iLevelCount and bTwoPartKey) must be those the command was
// prepared with. A caller that writes many rows keeps one InsertPlan beside the command and
// passes it on every call; the form without a plan looks every name up again for each row.
bool InsertBalancedRow(database::Command& cmdInsert, const std::string& sChildColumn,
                       const std::string& sParentColumn, bool bDescription, bool bContext,
                       const std::string& sDescColumn, const std::string& sContextColumn,
                       int16_t iLevelCount, std::string_view sChildKey, std::string_view sParentKey,
                       std::string_view sDescription, std::string_view sContext, bool bTwoPartKey,
                       int16_t iFillLength, const std::vector<std::string>& LevelBuffer,
                       InsertPlan& plan);

bool InsertBalancedRow(database::Command& cmdInsert, const std::string& sChildColumn,
                       const std::string& sParentColumn, bool bDescription, bool bContext,
                       const std::string& sDescColumn, const std::string& sContextColumn,
                       int16_t iLevelCount, std::string_view sChildKey, std::string_view sParentKey,
                       std::string_view sDescription, std::string_view sContext, bool bTwoPartKey,
                       int16_t iFillLength, const std::vector<std::string>& LevelBuffer);

// The form for a run that writes many rows: the row is handed to the command under `rowTag`
// (the record's position), and the command may keep it and send it later in a batch with the
// rows that follow (see Command::ExecuteDeferred). So the failure may be that of an earlier
// row, refused when its batch was sent; a row that fails here comes after the rows kept
// before it, which are sent first. On false the first failure in row order has been shown as
// above, and `failedRow` holds the tag of the row it belongs to; that row and every later one
// are not written. The caller sends the last kept rows with FlushBalancedRows.
bool InsertBalancedRow(database::Command& cmdInsert, const std::string& sChildColumn,
                       const std::string& sParentColumn, bool bDescription, bool bContext,
                       const std::string& sDescColumn, const std::string& sContextColumn,
                       int16_t iLevelCount, std::string_view sChildKey, std::string_view sParentKey,
                       std::string_view sDescription, std::string_view sContext, bool bTwoPartKey,
                       int16_t iFillLength, const std::vector<std::string>& LevelBuffer,
                       InsertPlan& plan, std::int64_t rowTag, std::int64_t& failedRow);

// Sends the rows that the command still keeps. True when they all went in; otherwise the
// refused row's error has been shown as InsertBalancedRow shows one, `failedRow` holds its
// tag, and the result is false.
bool FlushBalancedRows(database::Command& cmdInsert, std::int64_t& failedRow);

}  // namespace levelizer
