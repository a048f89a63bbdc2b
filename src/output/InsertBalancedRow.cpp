#include "output/InsertBalancedRow.h"

#include <exception>
#include <string_view>

#include "output/KeyPieces.h"
#include "platform/Error.h"
#include "platform/UserInterface.h"

namespace levelizer {

namespace {

// Looks every column name up once. Built aside and moved in whole, so that a name the command
// lacks leaves no half-made plan behind.
void MakePlan(InsertPlan& plan, const database::Command& cmd, const std::string& sChildColumn,
              const std::string& sParentColumn, bool bDescription, bool bContext,
              const std::string& sDescColumn, const std::string& sContextColumn,
              int16_t iLevelCount, bool bTwoPartKey) {
    const database::Parameters& p = cmd.Parameters();
    InsertPlan made;
    if (bTwoPartKey) {
        const KeyPieces child = SplitKeyPieces(sChildColumn, "the child column setting");
        const KeyPieces parent = SplitKeyPieces(sParentColumn, "the parent column setting");
        made.child = p.IndexOf(child.first);
        made.childTwo = p.IndexOf(child.second);
        made.parent = p.IndexOf(parent.first);
        made.parentTwo = p.IndexOf(parent.second);
    } else {
        made.child = p.IndexOf(sChildColumn);
        made.parent = p.IndexOf(sParentColumn);
    }
    if (bDescription) made.description = p.IndexOf(sDescColumn);
    if (bContext) made.context = p.IndexOf(sContextColumn);
    if (iLevelCount > 1) made.levels.reserve(static_cast<std::size_t>(iLevelCount - 1));
    for (int n = 1; n < iLevelCount; ++n) {
        const std::string number = std::to_string(n);
        InsertPlan::LevelGroup group;
        if (bTwoPartKey) {
            group.key = p.IndexOf("Level_" + number + "ColOne");
            group.keyTwo = p.IndexOf("Level_" + number + "ColTwo");
        } else {
            group.key = p.IndexOf("Level_" + number);
        }
        if (bDescription) group.description = p.IndexOf("Desc_" + number);
        group.prefix = p.IndexOf("Prefix_" + number);
        made.levels.push_back(group);
    }
    made.childPrefix = p.IndexOf("Child_Prefix");
    made.command = &cmd;
    plan = std::move(made);
}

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
void AssignRow(database::Command& cmdInsert, const std::string& sChildColumn,
               const std::string& sParentColumn, bool bDescription, bool bContext,
               const std::string& sDescColumn, const std::string& sContextColumn,
               int16_t iLevelCount, std::string_view sChildKey, std::string_view sParentKey,
               std::string_view sDescription, std::string_view sContext, bool bTwoPartKey,
               int16_t iFillLength, const std::vector<std::string>& LevelBuffer, InsertPlan& plan) {
    if (plan.command != &cmdInsert)
        MakePlan(plan, cmdInsert, sChildColumn, sParentColumn, bDescription, bContext, sDescColumn,
                 sContextColumn, iLevelCount, bTwoPartKey);

    // The highest cell read is Child_Prefix's; every level cell lies below it.
    const long childPrefixCell = 3L * iLevelCount;
    if (childPrefixCell < 0 || childPrefixCell >= static_cast<long>(LevelBuffer.size()))
        throw Error(Error::kOutOfRange,
                    "the level buffer has no cell " + std::to_string(childPrefixCell) +
                        " for the marker of level " + std::to_string(iLevelCount));

    database::Parameters& p = cmdInsert.Parameters();
    if (bTwoPartKey) {
        const KeyPieces child = SplitKeyPieces(sChildKey, "the child key");
        const KeyPieces parent = SplitKeyPieces(sParentKey, "the parent key");
        Assign(p, plan.child, child.first);
        Assign(p, plan.childTwo, child.second);
        AssignParent(p, plan.parent, parent.first, iFillLength);
        Assign(p, plan.parentTwo, parent.second);
    } else {
        Assign(p, plan.child, sChildKey);
        AssignParent(p, plan.parent, sParentKey, iFillLength);
    }
    if (bDescription) Assign(p, plan.description, sDescription);
    if (bContext) Assign(p, plan.context, sContext);

    std::size_t cell = 1;  // the key cell of level 1
    for (const InsertPlan::LevelGroup& group : plan.levels) {
        const std::string& key = LevelBuffer[cell];
        if (bTwoPartKey) {
            const KeyPieces pieces = SplitKeyPieces(key, "the ancestor key");
            Assign(p, group.key, pieces.first);
            Assign(p, group.keyTwo, pieces.second);
        } else {
            Assign(p, group.key, key);
        }
        Assign(p, group.prefix, LevelBuffer[cell + 2]);
        if (bDescription) Assign(p, group.description, LevelBuffer[cell + 1]);
        cell += 3;
    }
    Assign(p, plan.childPrefix, LevelBuffer[static_cast<std::size_t>(childPrefixCell)]);
}

bool Refused(const std::string& text) {
    CurrentUserInterface().ShowMessage(text, "Levelizer", MessageIcon::Critical);
    return false;
}

}  // namespace

bool InsertBalancedRow(database::Command& cmdInsert, const std::string& sChildColumn,
                       const std::string& sParentColumn, bool bDescription, bool bContext,
                       const std::string& sDescColumn, const std::string& sContextColumn,
                       int16_t iLevelCount, std::string_view sChildKey, std::string_view sParentKey,
                       std::string_view sDescription, std::string_view sContext, bool bTwoPartKey,
                       int16_t iFillLength, const std::vector<std::string>& LevelBuffer,
                       InsertPlan& plan) {
    try {
        AssignRow(cmdInsert, sChildColumn, sParentColumn, bDescription, bContext, sDescColumn,
                  sContextColumn, iLevelCount, sChildKey, sParentKey, sDescription, sContext,
                  bTwoPartKey, iFillLength, LevelBuffer, plan);
        cmdInsert.Execute();
        return true;
    } catch (const std::exception& e) {
        return Refused(e.what());
    }
}

bool InsertBalancedRow(database::Command& cmdInsert, const std::string& sChildColumn,
                       const std::string& sParentColumn, bool bDescription, bool bContext,
                       const std::string& sDescColumn, const std::string& sContextColumn,
                       int16_t iLevelCount, std::string_view sChildKey, std::string_view sParentKey,
                       std::string_view sDescription, std::string_view sContext, bool bTwoPartKey,
                       int16_t iFillLength, const std::vector<std::string>& LevelBuffer,
                       InsertPlan& plan, std::int64_t rowTag, std::int64_t& failedRow) {
    try {
        AssignRow(cmdInsert, sChildColumn, sParentColumn, bDescription, bContext, sDescColumn,
                  sContextColumn, iLevelCount, sChildKey, sParentKey, sDescription, sContext,
                  bTwoPartKey, iFillLength, LevelBuffer, plan);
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

bool InsertBalancedRow(database::Command& cmdInsert, const std::string& sChildColumn,
                       const std::string& sParentColumn, bool bDescription, bool bContext,
                       const std::string& sDescColumn, const std::string& sContextColumn,
                       int16_t iLevelCount, std::string_view sChildKey, std::string_view sParentKey,
                       std::string_view sDescription, std::string_view sContext, bool bTwoPartKey,
                       int16_t iFillLength, const std::vector<std::string>& LevelBuffer) {
    InsertPlan plan;
    return InsertBalancedRow(cmdInsert, sChildColumn, sParentColumn, bDescription, bContext,
                             sDescColumn, sContextColumn, iLevelCount, sChildKey, sParentKey,
                             sDescription, sContext, bTwoPartKey, iFillLength, LevelBuffer, plan);
}

}  // namespace levelizer
