#pragma once

#include <memory>
#include <string>

#include "database/Command.h"
#include "database/Connection.h"
#include "output/InsertPlan.h"
#include "output/OutputLayout.h"

namespace levelizer {

// The run's insert command together with the position of each of its parameters.
struct InsertCommand {
    std::unique_ptr<database::Command> command;  // null when it could not be prepared
    InsertPlan plan;
};

// Builds the run's one insert command for the output table: the columns of `layout`, one input
// parameter per column named exactly as the column and typed after the source field it
// follows, and the statement with one "?" per column. The statement is prepared on `cn` before
// the command is handed out, so that an output table that does not exist or lacks a column
// stops the run here, before any row.
//
// On any failure the error's text is shown in a message box captioned "Levelizer" and the
// command is null.
InsertCommand PrepareInsertCommand(database::Connection& cn, const std::string& sOutputTable,
                                   const OutputLayout& layout);

}  // namespace levelizer
