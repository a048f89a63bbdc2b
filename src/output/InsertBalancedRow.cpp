#include "output/InsertBalancedRow.h"

#include <exception>
#include <string_view>
#include <vector>

#include "output/RowValueLayout.h"
#include "platform/Error.h"
#include "platform/UserInterface.h"

namespace levelizer {

namespace {

// Gives every parameter of the command its value for the row; throws on any failure. Each
// value is assigned into the parameter's own string, so that its capacity is reused row after
// row.
void AssignRow(database::Command& cmdInsert, const InsertPlan& plan, const OutputLayout& layout,
               const RowValues& row, const std::vector<std::string>& LevelBuffer) {
    database::Parameters& p = cmdInsert.Parameters();
    const std::vector<std::string_view> cells(LevelBuffer.begin(), LevelBuffer.end());
    std::vector<std::string_view> values(p.Count());
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = p.Item(i).Value;
    // Named: some of the views it lays out point into it (the filler), and must outlive the
    // statement.
    const RowValueLayout valueLayout(plan, layout, p.Count());
    valueLayout.LayOut(row, cells, values);
    for (std::size_t i = 0; i < values.size(); ++i) database::AssignValue(p.Item(i), values[i]);
}

bool Refused(const std::string& text) {
    CurrentUserInterface().ShowMessage(text, "Levelizer", MessageIcon::Critical);
    return false;
}

// Hands a row to the command by `send`; true when it was taken. A refusal is shown, and
// `failedRow` names the row it belongs to: an earlier row's, when a kept batch was refused.
template <typename Send>
bool SentOrRefused(Send send, std::int64_t rowTag, std::int64_t& failedRow) {
    try {
        send();
        return true;
    } catch (const database::RowError& e) {
        failedRow = e.Row();
        return Refused(e.what());
    } catch (const std::exception& e) {
        failedRow = rowTag;
        return Refused(e.what());
    }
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
        return RefuseBalancedRow(cmdInsert, e.what(), rowTag, failedRow);
    }
    return SentOrRefused([&] { cmdInsert.ExecuteDeferred(rowTag); }, rowTag, failedRow);
}

bool InsertBalancedRow(database::Command& cmdInsert, std::span<const std::string_view> values,
                       std::int64_t rowTag, std::int64_t& failedRow) {
    return SentOrRefused([&] { cmdInsert.ExecuteDeferred(values, rowTag); }, rowTag, failedRow);
}

bool RefuseBalancedRow(database::Command& cmdInsert, const std::string& why, std::int64_t rowTag,
                       std::int64_t& failedRow) {
    // The rows kept before this one were handed over first: a refusal among them is the
    // failure to report, and this row is not written either way.
    if (!FlushBalancedRows(cmdInsert, failedRow)) return false;
    failedRow = rowTag;
    return Refused(why);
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
