/*
 * Checks a level count once, when the object is made.
 */
#include "output/LevelCells.h"

#include <string>

#include "platform/Error.h"
#include "platform/Int16.h"

namespace levelizer {

LevelCells::LevelCells(std::int16_t levelCount) : levelCount_(levelCount) {
    if (levelCount < 0)
        throw Error(Error::kOutOfRange, "the level count " + std::to_string(levelCount) +
                                            " is below 0: there are no level cells for it");
    // The product is dropped, only the overflow check counts: 10922 levels give 32766 cells, 10923
    // would need 32769.
    Mul16(3, levelCount, "the number of level cells for the level count");
}

}  // namespace levelizer
