#pragma once

#include <exception>
#include <string>

#include "platform/Error.h"

namespace levelizer {

// The application title, the caption of the box that reports an error that stops the program.
inline constexpr const char* kApplicationTitle = "Levelizer";

// The text of that box: the error's number, its kind and what went wrong with what.
std::string DescribeError(const Error& error);

// Leaves the status file at "FAILURE" so that the host can never read an earlier run's
// "SUCCESS" as this run's outcome. Empty when it was written (or no status file is named),
// otherwise why it could not be.
std::string MarkStatusFailure(const std::string& statusFile) noexcept;

// Reports an error with which the program stops: the status file, when named, is set to
// "FAILURE" and the error is shown with the critical icon. Never throws.
void ReportStoppingError(const Error& error, const std::string& statusFile) noexcept;
// The same for a failure of the machine itself (out of memory, ...).
void ReportStoppingError(const std::exception& error, const std::string& statusFile) noexcept;

}  // namespace levelizer
