/*
 * Turns the column settings into the names and flags that the insert command and its rows follow.
 */
#include "output/OutputLayout.h"

#include "output/KeyPieces.h"

namespace levelizer {

OutputLayout::OutputLayout(const ColumnSettings& columns, const SourceFields& fields,
                           LevelCells cells)
    : twoPartKey(columns.TwoPartKey()),
      description(columns.Description()),
      context(columns.Context()),
      descColumn(columns.DescColumn),
      contextColumn(columns.ContextColumn),
      fields(fields),
      cells(cells) {
    if (twoPartKey) {
        // The pieces are views into the settings' text; the assignments below copy them, so the
        // layout keeps its own names. A setting "A,B,C" gives "A" and "B".
        const KeyPieces childPieces =
            SplitKeyPieces(columns.ChildColumn, "the child column setting");
        const KeyPieces parentPieces =
            SplitKeyPieces(columns.ParentColumn, "the parent column setting");
        child = childPieces.first;
        childTwo = childPieces.second;
        parent = parentPieces.first;
        parentTwo = parentPieces.second;
    } else {
        // The second names stay empty in this mode.
        child = columns.ChildColumn;
        parent = columns.ParentColumn;
    }
}

}  // namespace levelizer
