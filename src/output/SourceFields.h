#pragma once

#include <cstdint>

#include "database/DataType.h"

namespace levelizer {

// The type that a source field gives the output columns that follow it: the field's type code
// and, for the character types only, its defined size (0 for every other type).
struct FieldType {
    database::DataType type = database::adEmpty;
    std::int16_t size = 0;

    bool operator==(const FieldType&) const = default;
};

// What the first row of the source tells about its fields. Fields that the run's modes do not
// read keep the empty type and size 0.
struct SourceFields {
    FieldType child1;
    FieldType child2;
    FieldType parent1;
    FieldType parent2;
    FieldType context;
    std::int16_t descSize = 0;  // descriptions are always variable-length text of this size
};

}  // namespace levelizer
