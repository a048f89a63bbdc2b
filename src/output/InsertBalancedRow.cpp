#include "output/InsertBalancedRow.h"

#include <exception>
#include <utility>

#include "platform/InternalFault.h"

namespace levelizer {

std::optional<RefusedRow> InsertBalancedRow(database::Command& insertCommand,
                                            std::span<const std::string_view> values,
                                            std::int64_t rowTag) {
    try {
        insertCommand.ExecuteDeferred(values, rowTag);
        return std::nullopt;
    } catch (const database::RowError& e) {
        // Maybe an earlier row's, refused when its batch was sent.
        return RefusedRow{e.Row(), e.what()};
    } catch (const InternalFault&) {
        throw;
    } catch (const std::exception& e) {
        return RefusedRow{rowTag, e.what()};
    }
}

RefusedRow RefuseBalancedRow(database::Command& insertCommand, std::string why,
                             std::int64_t rowTag) {
    // The rows kept before this one were handed over first: a refusal among them is the
    // failure to report, and this row is not written either way.
    if (std::optional<RefusedRow> earlier = FlushBalancedRows(insertCommand))
        return *std::move(earlier);
    return {rowTag, std::move(why)};
}

std::optional<RefusedRow> FlushBalancedRows(database::Command& insertCommand) {
    try {
        insertCommand.Flush();
        return std::nullopt;
    } catch (const database::RowError& e) {
        return RefusedRow{e.Row(), e.what()};
    }
}

}  // namespace levelizer
