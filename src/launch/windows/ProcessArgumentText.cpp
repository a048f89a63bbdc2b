#include "launch/ProcessArgumentText.h"

#include <windows.h>

#include "launch/ArgumentText.h"
#include "platform/windows/WidePath.h"

namespace levelizer {

std::string TakeProcessArgumentText(int /*argc*/, char** /*argv*/) {
    // The C runtime's argv is in the ANSI code page (every other character becomes "?") and
    // has lost its quotes; the command line itself is what the host wrote.
    const std::string commandLine = Utf8Text(GetCommandLineW());
    return std::string(TextAfterProgramName(commandLine));
}

}  // namespace levelizer
