#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "database/Command.h"
#include "database/Connection.h"

namespace levelizer {

// Builds the run's one insert command for the output table: the column list that the key mode
// and the description and context flags give, one input parameter per column named exactly as
// the column and typed after the source field it follows, and the statement with one "?" per
// column. The statement is prepared on `cn` before the command is handed out, so that an
// output table that does not exist or lacks a column stops the run here, before any row.
//
// On any failure the error's text is shown in a message box captioned "Levelizer" and the
// result is null. Arguments that the chosen mode does not use are ignored.
std::unique_ptr<database::Command> PrepareInsertCommand(
    database::Connection& cn, const std::string& sOutputTable, const std::string& sChildColumn,
    const std::string& sParentColumn, bool bDescription, bool bContext,
    const std::string& sDescColumn, const std::string& sContextColumn, int16_t iLevelCount,
    const std::string& sChild1Type, int16_t iChild1Size, const std::string& sChild2Type,
    int16_t iChild2Size, const std::string& sParent1Type, int16_t iParent1Size,
    const std::string& sParent2Type, int16_t iParent2Size, int16_t iDescSize,
    const std::string& sContextType, int16_t iContextSize, bool bTwoPartKey);

}  // namespace levelizer
