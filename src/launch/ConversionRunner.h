#pragma once

#include "launch/RunSettings.h"

namespace levelizer {

// The one call through which the form runs a conversion: the fourteen values go on to the run
// driver. True only when the run ended with the status file at "SUCCESS".
bool RunConversionFromSettings(const RunSettings& settings);

}  // namespace levelizer
