#pragma once

#include <string>

namespace levelizer {

// The argument text of this process as the form reads it, in UTF-8: on Linux rebuilt from
// argv, with every password value then wiped from the process's own argument memory; on
// Windows the real command line after the program's name, which no process can change for
// others to see (so there the password stays readable to the user's own processes).
std::string TakeProcessArgumentText(int argc, char** argv);

}  // namespace levelizer
