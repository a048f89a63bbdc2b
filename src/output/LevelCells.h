#pragma once

#include <cstddef>
#include <cstdint>

namespace levelizer {

// Which cell of a run's level buffer holds what. Level n has three cells: 3n-2 its key, 3n-1
// its description, 3n its marker; cell 0 is never written. The marker of the last level is
// the row's Child_Prefix. The balancing writes the cells, the row insertion reads them, and
// both take the positions from here.
class LevelCells {
public:
    // Error 9 for a negative level count (there is no cell range for it), Error 6 when the
    // cells of the levels cannot be counted in 16 bits. This is the one check of the count:
    // whoever holds a LevelCells may rely on it.
    explicit LevelCells(std::int16_t levelCount);

    std::int16_t LevelCount() const { return levelCount_; }

    static std::size_t Key(int level) { return 3 * static_cast<std::size_t>(level) - 2; }
    static std::size_t Description(int level) { return 3 * static_cast<std::size_t>(level) - 1; }
    static std::size_t Marker(int level) { return 3 * static_cast<std::size_t>(level); }

    std::size_t ChildPrefix() const { return Marker(levelCount_); }
    // Cells 0 to ChildPrefix().
    std::size_t Count() const { return ChildPrefix() + 1; }

private:
    std::int16_t levelCount_;
};

}  // namespace levelizer
