#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace levelizer {

// The depth setting's text as the run's level count. The host reads the text as a number, adds
// one and rounds to the nearest integer, a tie going to the even one; the level count is that
// less one. The tie is decided after the one is added, so "2.5" gives 3 levels and "1.5" gives
// 1. Not a number: the type-mismatch error; the number plus one outside the 16-bit range: the
// overflow error. Whether the count suits a run is for LevelCells to say.
int LevelCountFromText(std::string_view text, const std::string& what = "the depth setting");

// Which cell of a run's level buffer holds what. Level n has three cells: 3n-2 its key, 3n-1
// its description, 3n its marker; cell 0 is never written. The marker of the last level is
// the row's Child_Prefix. The balancing writes the cells, the row insertion reads them, and
// both take the positions from here.
class LevelCells {
public:
    // The one check of a run's level count, so that whoever holds a LevelCells may rely on it:
    // Error 6 when three cells for each level and one more level (the count the host sizes its
    // buffer by) do not fit in 16 bits, Error 5 for a count below 1, which leaves no level to
    // fill: such a run would write rows whose levels say nothing, and report it as a success.
    explicit LevelCells(int levelCount);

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
