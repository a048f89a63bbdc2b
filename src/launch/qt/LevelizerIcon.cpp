#include "launch/qt/LevelizerIcon.h"

#include <QPixmap>

namespace levelizer {

namespace {

// A hierarchy laid out over three levels, every branch reaching the same bottom line: what the
// program makes of a ragged tree. Drawn in the sixteen colours of the classic palette, and kept
// as XPM so that the picture is plain text beside the code. One character a pixel, "." is
// transparent.
// clang-format off
const char* const kIcon32[] = {
    "32 32 10 1",
    ". c None",
    "B c #0000FF",
    "R c #FF0000",
    "Y c #FFFF00",
    "b c #000080",
    "c c #008080",
    "g c #808080",
    "k c #000000",
    "r c #800000",
    "y c #808000",
    "................................",
    "..........kkkkkkkkkkkk..........",
    "..........kRRRRRRRRRRk..........",
    "..........kRrrrrrrrrrk..........",
    "..........kRrrrrrrrrrk..........",
    "..........kRrrrrrrrrrk..........",
    "..........kRrrrrrrrrrk..........",
    "..........kRrrrrrrrrrk..........",
    "..........kkkkkkkkkkkk..........",
    "...............gg...............",
    "......gggggggggggggggggggg......",
    "......g..................g......",
    ".kkkkkkkkkkk........kkkkkkkkkkk.",
    ".kYYYYYYYYYk........kYYYYYYYYYk.",
    ".kYyyyyyyyyk........kYyyyyyyyyk.",
    ".kYyyyyyyyyk........kYyyyyyyyyk.",
    ".kYyyyyyyyyk........kYyyyyyyyyk.",
    ".kYyyyyyyyyk........kYyyyyyyyyk.",
    ".kYyyyyyyyyk........kYyyyyyyyyk.",
    ".kkkkkkkkkkk........kkkkkkkkkkk.",
    "......g..................g......",
    "..ggggggggg..........ggggggggg..",
    "..g.......g..........g.......g..",
    "kkkkk...kkkkk......kkkkk...kkkkk",
    "kBBBk...kBBBk......kBBBk...kBBBk",
    "kBbbk...kBbbk......kBbbk...kBbbk",
    "kBbbk...kBbbk......kBbbk...kBbbk",
    "kBbbk...kBbbk......kBbbk...kBbbk",
    "kBbbk...kBbbk......kBbbk...kBbbk",
    "kkkkk...kkkkk......kkkkk...kkkkk",
    "................................",
    "cccccccccccccccccccccccccccccccc"
};

const char* const kIcon16[] = {
    "16 16 8 1",
    ". c None",
    "R c #FF0000",
    "b c #000080",
    "c c #008080",
    "g c #808080",
    "k c #000000",
    "r c #800000",
    "y c #808000",
    "....kkkkkkkk....",
    "....kRRRRRRk....",
    "....kRrrrrrk....",
    "....kRrrrrrk....",
    "....kkkkkkkk....",
    "...gggggggggg...",
    "kkkkkkk..kkkkkkk",
    "kyyyyyk..kyyyyyk",
    "kyyyyyk..kyyyyyk",
    "kkkkkkk..kkkkkkk",
    ".ggggg....ggggg.",
    "kkk.kkk..kkk.kkk",
    "kbk.kbk..kbk.kbk",
    "kbk.kbk..kbk.kbk",
    "kkk.kkk..kkk.kkk",
    "cccccccccccccccc"
};
// clang-format on

}  // namespace

QIcon LevelizerIcon() {
    QIcon icon;
    icon.addPixmap(QPixmap(kIcon32));
    icon.addPixmap(QPixmap(kIcon16));
    return icon;
}

}  // namespace levelizer
