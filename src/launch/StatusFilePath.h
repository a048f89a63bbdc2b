#pragma once

#include <string>

namespace levelizer {

// The status file named by the value of switch N: the text before the first "@", then "TRVL",
// the text between the first and a second "@", and ".txt". Nothing is put between the first
// piece and "TRVL", so a folder must end in its own separator. A value without "@" names no
// status file: the invalid-argument error.
std::string StatusFilePathFromSwitch(const std::string& value);

}  // namespace levelizer
