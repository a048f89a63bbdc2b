#pragma once

// Small hierarchies for the tests of what the run learns from its parent links.

#include <string>
#include <vector>

#include "conversion/AddSourceRow.h"
#include "conversion/LinkParents.h"
#include "conversion/RunState.h"

namespace levelizer::testing {

struct SourceRow {
    std::string child, parent, context;
};

// `top` heads a chain of `below` records top1, top2, ... each under the one before.
inline std::vector<SourceRow> Chain(const std::string& top, int below) {
    std::vector<SourceRow> rows = {{top, "", ""}};
    for (int i = 1; i <= below; ++i)
        rows.push_back({top + std::to_string(i), i == 1 ? top : top + std::to_string(i - 1), ""});
    return rows;
}

// K1 -> K2 -> ... -> Kn -> K1.
inline std::vector<SourceRow> Ring(int size) {
    std::vector<SourceRow> rows;
    for (int i = 1; i <= size; ++i)
        rows.push_back({"K" + std::to_string(i), "K" + std::to_string(i % size + 1), ""});
    return rows;
}

// Enters the rows as the source reading does, and makes the links after the last one.
inline void EnterRows(RunState& state, const std::vector<SourceRow>& rows) {
    for (const auto& row : rows) AddSourceRow(state, row.child, row.parent, "", row.context);
    LinkParents(state);
}

}  // namespace levelizer::testing
