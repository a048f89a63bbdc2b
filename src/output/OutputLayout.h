#pragma once

#include <cstdint>
#include <string>

#include "database/ColumnSettings.h"
#include "output/LevelCells.h"
#include "output/SourceFields.h"

namespace levelizer {

using database::ColumnSettings;

// The shape of one balanced row, made once when the source has been read: the key mode and the
// flags, the name of every key, description and context column (two-part settings split here,
// once), the type each column follows, and which level cell holds what. The insert command is
// built from it and every row is written after it.
struct OutputLayout {
    // Error 9 for a two-part child setting whose parent setting has no second part.
    OutputLayout(const ColumnSettings& columns, const SourceFields& fields, LevelCells cells);

    bool twoPartKey;
    bool description;
    bool context;

    // Parameter names exactly as the settings give them (blanks kept; quoting drops them). With
    // two-part keys the first and second pieces; otherwise the whole setting and no second.
    std::string child;
    std::string childTwo;
    std::string parent;
    std::string parentTwo;
    std::string descColumn;
    std::string contextColumn;

    SourceFields fields;
    LevelCells cells;

    std::int16_t LevelCount() const { return cells.LevelCount(); }
    // A row without parent has as many underscores in the parent column as that column is wide.
    std::int16_t FillLength() const { return fields.parent1.size; }
};

}  // namespace levelizer
