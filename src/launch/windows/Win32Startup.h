#pragma once

#include <memory>

#include "launch/StartupInterface.h"

namespace levelizer {

// The start-up of the Windows program where a person can see a desktop: the Win32 user
// interface (installed for as long as the object lives) and the settings window. Null where
// there is none to draw on (a service's hidden desktop, wine without a display): the program
// then goes on with the console.
std::unique_ptr<StartupInterface> MakeDesktopStartup();

}  // namespace levelizer
