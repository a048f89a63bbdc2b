/*
 * Hands the values of one run to the run driver and returns its result unchanged.
 */
#include "conversion/RunConversion.h"
#include "launch/ConversionRunner.h"

namespace levelizer {

bool RunConversionFromSettings(const RunSettings& settings) {
    // Passed by position: two swapped strings would still compile, so keep the driver's order.
    return RunConversion(settings.StatusFile, settings.InputTable, settings.OutputTable,
                         settings.IncludeParents, settings.Depth, settings.ChildColumn,
                         settings.ParentColumn, settings.DescColumn, settings.ContextColumn,
                         settings.ServerName, settings.Database, settings.Trusted,
                         settings.UserName, settings.Password);
}

}  // namespace levelizer
