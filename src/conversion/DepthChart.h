#pragma once

#include <string>

#include "conversion/HierarchyShape.h"

namespace levelizer {

// A bar chart of the records per level of `shape`, for a terminal `columns` wide: one line per
// level, or per group of levels when the hierarchy is deep, with a line where the level count
// cuts, so that a person sees at a glance how much falls below it. Bars of block characters,
// or of "#" where the terminal shows no UTF-8. Each line ends in a line feed and leaves the
// terminal's last column free; empty when no record's walk reaches a top.
std::string DepthChartText(const HierarchyShape& shape, int columns, bool blockCharacters);

}  // namespace levelizer
