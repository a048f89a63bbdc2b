#pragma once

#include <memory>
#include <string>

#include "database/Command.h"
#include "database/Connection.h"
#include "output/InsertPlan.h"
#include "output/OutputLayout.h"

namespace levelizer {

// The run's insert command together with the position of each of its parameters, or why
// there is none.
struct InsertCommand {
    std::unique_ptr<database::Command> command;  // null when it could not be prepared
    InsertPlan plan;
    std::string failure;  // then: the error's text, as the database or the layout said it
};

// Builds the run's one insert command for the output table: the columns of `layout`, one input
// parameter per column named exactly as the column and typed after the source field it
// follows, and the statement with one "?" per column. The statement is prepared on `connection`
// before the command is handed out, so that an output table that does not exist or lacks a column
// stops the run here, before any row.
//
// Any failure comes back as a null command with the error's text; nothing is shown, the
// caller reports it.
InsertCommand PrepareInsertCommand(database::Connection& connection, const std::string& outputTable,
                                   const OutputLayout& layout);

}  // namespace levelizer
