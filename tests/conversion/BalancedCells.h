#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/BalanceRecord.h"
#include "conversion/RunState.h"

namespace levelizer::testing {

// The level cells of one record after another, laid out as the write loop lays them out: into
// the same views from record to record, so that a cell the balancing leaves alone keeps what
// the record before put there.
class BalancedCells {
public:
    explicit BalancedCells(const RunState& state) : state_(state), cells_(state.cells.Count()) {}

    // True when the record yields a row.
    bool Balance(const ChildParent& record) {
        return BalanceRecordInto(state_, scratch_, record, cells_);
    }

    // A cell as a text of its own, for joining and comparing.
    std::string operator[](std::size_t cell) const { return std::string(cells_.at(cell)); }
    std::size_t size() const { return cells_.size(); }
    // Puts a text in a cell before the next balancing; `text` must outlive the cells.
    void Put(std::size_t cell, std::string_view text) { cells_.at(cell) = text; }

private:
    const RunState& state_;
    BalanceScratch scratch_;
    std::vector<std::string_view> cells_;
};

}  // namespace levelizer::testing
