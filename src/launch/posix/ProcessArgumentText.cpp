#include "launch/ProcessArgumentText.h"

#include "launch/ArgumentText.h"

namespace levelizer {

std::string TakeProcessArgumentText(int argc, char** argv) {
    std::string text = RebuildArgumentText(argc, argv).text;
    // From here on the passwords are only in this process's private memory.
    WipePasswordArguments(argc, argv);
    return text;
}

}  // namespace levelizer
