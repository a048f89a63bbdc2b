#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "database/Command.h"
#include "output/InsertBalancedRow.h"
#include "output/InsertPlan.h"
#include "output/OutputLayout.h"
#include "output/RefusedRow.h"
#include "output/RowValueLayout.h"
#include "platform/InternalFault.h"

namespace levelizer::testing {

// Writes balanced rows with a command as the run's write loop does: each row's values laid out
// by the command's plan (RowValueLayout), then handed to the command under the row's tag; a row
// whose values cannot be laid out is refused, after the rows kept before it, and a fault of the
// program's own goes on as a fault. The layout is read
// afresh for every row, so a test may change it between rows. The command may send a row after
// its call, so every row's values, and the filler they may show, are kept with the writer.
class BalancedRowWriter {
public:
    BalancedRowWriter(database::Command& command, const InsertPlan& plan,
                      const OutputLayout& layout)
        : command_(command), plan_(plan), layout_(layout) {}

    // The refusal of this row or of one kept before it; nothing when the row was taken.
    std::optional<RefusedRow> Write(const RowValues& row, std::span<const std::string_view> cells,
                                    std::int64_t tag) {
        const RowValueLayout& valueLayout =
            layouts_.emplace_back(plan_, layout_, command_.Parameters().Count());
        // A value no row gives is an empty text, as in the run's blocks of rows.
        std::vector<std::string_view>& values =
            rows_.emplace_back(valueLayout.Count(), std::string_view(""));
        try {
            valueLayout.LayOut(row, cells, values);
        } catch (const InternalFault&) {
            throw;
        } catch (const std::exception& e) {
            return RefuseBalancedRow(command_, e.what(), tag);
        }
        return InsertBalancedRow(command_, values, tag);
    }

    // The values of the last row written, one for each parameter of the command in order.
    std::span<const std::string_view> LastValues() const { return rows_.back(); }

private:
    database::Command& command_;
    const InsertPlan& plan_;
    const OutputLayout& layout_;
    std::deque<RowValueLayout> layouts_;
    std::deque<std::vector<std::string_view>> rows_;
};

}  // namespace levelizer::testing
