#pragma once

// The ODBC headers. Windows' own expect <windows.h> before them (they use its types without
// including it); unixODBC's bring what they need.
#ifdef _WIN32
#include <windows.h>
#endif

#include <sql.h>
#include <sqlext.h>
