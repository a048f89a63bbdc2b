#include "output/InsertBalancedRow.h"

#include <exception>
#include <string_view>

#include "output/KeyPieces.h"
#include "platform/Error.h"
#include "platform/UserInterface.h"

namespace levelizer {

namespace {

// Assigns into the parameter's own string, so that its capacity is reused row after row.
void Assign(database::Parameters& p, std::size_t position, std::string_view value) {
    p.Item(position).Value.assign(value);
}

void AssignParent(database::Parameters& p, std::size_t position, std::string_view value,
                  int16_t iFillLength) {
    if (!IsBlank(value)) {
        Assign(p, position, value);
        return;
    }
    if (iFillLength < 0)
        throw Error(Error::kInvalidArgument, "the filler length " + std::to_string(iFillLength) +
                                                 " for a row without parent is negative");
    p.Item(position).Value.assign(static_cast<std::size_t>(iFillLength), '_');
}

// Gives every parameter of the command its value for the row; throws on any failure.
void AssignRow(database::Command& cmdInsert, const InsertPlan& plan, const OutputLayout& layout,
               const RowValues& row, const std::vector<std::string>& LevelBuffer) {
    // The highest cell read is Child_Prefix's; every level cell lies below it.
    const std::size_t childPrefixCell = layout.cells.ChildPrefix();
    if (childPrefixCell >= LevelBuffer.size())
        throw Error(Error::kOutOfRange,
                    "the level buffer has no cell " + std::to_string(childPrefixCell) +
                        " for the marker of level " + std::to_string(layout.LevelCount()));

    database::Parameters& p = cmdInsert.Parameters();
    if (layout.twoPartKey) {
        const KeyPieces child = SplitKeyPieces(row.child, "the child key");
        const KeyPieces parent = SplitKeyPieces(row.parent, "the parent key");
        Assign(p, plan.child, child.first);
        Assign(p, plan.childTwo, child.second);
        AssignParent(p, plan.parent, parent.first, layout.FillLength());
        Assign(p, plan.parentTwo, parent.second);
    } else {
        Assign(p, plan.child, row.child);
        AssignParent(p, plan.parent, row.parent, layout.FillLength());
    }
    if (layout.description) Assign(p, plan.description, row.description);
    if (layout.context) Assign(p, plan.context, row.context);

    int level = 1;
    for (const InsertPlan::LevelGroup& group : plan.levels) {
        const std::string& key = LevelBuffer[LevelCells::Key(level)];
        if (layout.twoPartKey) {
            const KeyPieces pieces = SplitKeyPieces(key, "the ancestor key");
            Assign(p, group.key, pieces.first);
            Assign(p, group.keyTwo, pieces.second);
        } else {
            Assign(p, group.key, key);
        }
        Assign(p, group.prefix, LevelBuffer[LevelCells::Marker(level)]);
        if (layout.description)
            Assign(p, group.description, LevelBuffer[LevelCells::Description(level)]);
        ++level;
    }
    Assign(p, plan.childPrefix, LevelBuffer[childPrefixCell]);
}

bool Refused(const std::string& text) {
    CurrentUserInterface().ShowMessage(text, "Levelizer", MessageIcon::Critical);
    return false;
}

}  // namespace

bool InsertBalancedRow(database::Command& cmdInsert, const InsertPlan& plan,
                       const OutputLayout& layout, const RowValues& row,
                       const std::vector<std::string>& LevelBuffer) {
    try {
        AssignRow(cmdInsert, plan, layout, row, LevelBuffer);
        cmdInsert.Execute();
        return true;
    } catch (const std::exception& e) {
        return Refused(e.what());
    }
}

bool InsertBalancedRow(database::Command& cmdInsert, const OutputLayout& layout,
                       const RowValues& row, const std::vector<std::string>& LevelBuffer) {
    InsertPlan plan;
    try {
        plan = FindInsertPlan(cmdInsert, layout);
    } catch (const std::exception& e) {
        return Refused(e.what());
    }
    return InsertBalancedRow(cmdInsert, plan, layout, row, LevelBuffer);
}

bool InsertBalancedRow(database::Command& cmdInsert, const InsertPlan& plan,
                       const OutputLayout& layout, const RowValues& row,
                       const std::vector<std::string>& LevelBuffer, std::int64_t rowTag,
                       std::int64_t& failedRow) {
    try {
        AssignRow(cmdInsert, plan, layout, row, LevelBuffer);
    } catch (const std::exception& e) {
        // The rows kept before this one were handed over first: a refusal among them is the
        // failure to report, and this row is not written either way.
        if (!FlushBalancedRows(cmdInsert, failedRow)) return false;
        failedRow = rowTag;
        return Refused(e.what());
    }
    try {
        cmdInsert.ExecuteDeferred(rowTag);
        return true;
    } catch (const database::RowError& e) {
        failedRow = e.Row();
        return Refused(e.what());
    } catch (const std::exception& e) {
        failedRow = rowTag;
        return Refused(e.what());
    }
}

bool FlushBalancedRows(database::Command& cmdInsert, std::int64_t& failedRow) {
    try {
        cmdInsert.Flush();
        return true;
    } catch (const database::RowError& e) {
        failedRow = e.Row();
        return Refused(e.what());
    }
}

}  // namespace levelizer
