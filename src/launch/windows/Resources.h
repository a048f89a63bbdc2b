#pragma once

// The numbers of the program's resources (levelizer.rc), shared by the resource script and the
// code that loads them.
#define kLevelizerIcon 1
