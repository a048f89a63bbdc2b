#include "launch/ConversionRunner.h"
#include "platform/SingleByteTextFile.h"
#include "platform/UserInterface.h"

namespace levelizer {

// No conversion is built into the program yet. It must not pretend to have run: a status file
// left at "SUCCESS" by an earlier run is set to "FAILURE", and the caller hears of a failure.
bool RunConversionFromSettings(const RunSettings& settings) {
    if (!settings.StatusFile.empty()) WriteWholeTextFile(settings.StatusFile, "FAILURE");
    CurrentUserInterface().ShowMessage(
        "No conversion is built into this program yet; nothing was read or written.", "Levelizer",
        MessageIcon::Critical);
    return false;
}

}  // namespace levelizer
