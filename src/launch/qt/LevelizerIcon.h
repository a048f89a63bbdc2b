#pragma once

#include <QIcon>

namespace levelizer {

// The program's icon: a 32 by 32 and a 16 by 16 image, sixteen colours at most.
QIcon LevelizerIcon();

}  // namespace levelizer
