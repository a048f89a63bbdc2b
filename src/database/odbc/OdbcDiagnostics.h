#pragma once

#include "database/odbc/OdbcApi.h"

#include <string>
#include <string_view>
#include <vector>

#include "database/SecretMask.h"
#include "platform/Error.h"

namespace levelizer::database {

// Every diagnostic record of a handle, as "[SQLSTATE] text" joined by "; ", in the order the
// driver gives them, each text put through the mask; a note when there is none.
std::string DiagnosticRecords(SQLSMALLINT handleType, SQLHANDLE handle, const SecretMask& mask);

// The error (the database error number) with `what`, a text of our own, and every diagnostic
// record of the handle, masked.
Error OdbcError(std::string_view what, SQLSMALLINT handleType, SQLHANDLE handle,
                const SecretMask& mask);

// Throws OdbcError.
[[noreturn]] void ThrowOdbcError(std::string_view what, SQLSMALLINT handleType, SQLHANDLE handle,
                                 const SecretMask& mask);

// Throws as above unless `result` is a success (with or without information).
inline void CheckOdbc(SQLRETURN result, std::string_view what, SQLSMALLINT handleType,
                      SQLHANDLE handle, const SecretMask& mask) {
    if (!SQL_SUCCEEDED(result)) ThrowOdbcError(what, handleType, handle, mask);
}

}  // namespace levelizer::database
