#pragma once

// The ODBC headers. Windows' own expect <windows.h> before them (they use its types without
// including it); unixODBC's bring what they need.
#ifdef _WIN32
#include <windows.h>
#endif

#include <sql.h>
#include <sqlext.h>

namespace levelizer::database {

// An integer attribute value as the SQLSet...Attr calls take it: in the pointer argument.
inline SQLPOINTER AsPointer(SQLULEN value) {
    return reinterpret_cast<SQLPOINTER>(value);
}

}  // namespace levelizer::database
