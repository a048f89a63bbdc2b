#pragma once

#include <string>

#include "platform/Error.h"

namespace levelizer {

// The application title, the caption of the box that reports an error that stops the program.
inline constexpr const char* kApplicationTitle = "Levelizer";

// The text of that box: the error's number, its kind and what went wrong with what.
std::string DescribeError(const Error& error);

// Shows the error being handled, with the critical icon; call it only inside a catch block.
// The program's own errors show their number and text, a lack of memory says so, a fault of
// the program is said to be one, anything else is an unexpected error. The status file is not
// touched: every path that can fail has already left it at "FAILURE" before the error came.
// Never throws; if the user interface fails, stderr is told.
void ReportCurrentError() noexcept;

}  // namespace levelizer
