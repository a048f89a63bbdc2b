#include "output/InsertBalancedRow.h"

#include <exception>
#include <string_view>

#include "platform/UserInterface.h"

namespace levelizer {

namespace {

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
