#pragma once

#include <cstddef>
#include <vector>

namespace levelizer {

// Where each value of a balanced row goes: the positions of the insert command's parameters,
// so that a row costs one assignment per column and no name is built or hashed per row. A plan
// belongs to the command it was made for; PrepareInsertCommand hands out the two together.
struct InsertPlan {
    struct LevelGroup {
        std::size_t key = 0;     // Level_n, or Level_nColOne with two-part keys
        std::size_t keyTwo = 0;  // Level_nColTwo (two-part keys)
        std::size_t description = 0;
        std::size_t prefix = 0;
    };

    std::size_t child = 0;      // the child key column, or its first part
    std::size_t childTwo = 0;   // the second child column (two-part keys)
    std::size_t parent = 0;     // the parent key column, or its first part
    std::size_t parentTwo = 0;  // the second parent column (two-part keys)
    std::size_t description = 0;
    std::size_t context = 0;
    std::vector<LevelGroup> levels;  // levels 1 to the level count - 1
    std::size_t childPrefix = 0;
};

}  // namespace levelizer
