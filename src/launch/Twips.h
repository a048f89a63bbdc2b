#pragma once

#include <cmath>

namespace levelizer {

// A twip is 1/1440 inch; through the screen's logical resolution it becomes pixels (15 twips
// a pixel at 96 dots per inch), rounded to the nearest pixel.
inline int TwipsToPixels(int twips, double dotsPerInch) {
    return static_cast<int>(std::lround(twips * dotsPerInch / 1440.0));
}

}  // namespace levelizer
