#pragma once

#include <string>
#include <vector>

#include "platform/Error.h"

namespace levelizer {

class frmMain;

// The settings of a run that were left out or left blank, each named by its switch with what
// to give, in the order of the usage text.
struct MissingSettings {
    // Settings without which the run cannot start: one line each.
    std::vector<std::string> required;
    // Settings whose absence the run itself meets at the connection, which it reports to the
    // host in the log; said beforehand on stderr so that a person knows which switch to add.
    std::vector<std::string> notes;
    // The error number the run stopped with before these lines were given: 13 where a setting
    // that is converted (n, l, T) is missing, 75 for the status file, else 5. Set whenever a
    // setting is required.
    ErrorNumber errorNumber = Error::kInvalidArgument;
    // One of the settings that are converted (n, l, T) is among the required ones.
    bool convertedMissing = false;
};

// `unknownSwitches`: the switch names that matched no switch, so that one given in the wrong
// letter case (/L for /l) is named as such.
MissingSettings FindMissingSettings(const frmMain& form,
                                    const std::vector<std::string>& unknownSwitches);

}  // namespace levelizer
