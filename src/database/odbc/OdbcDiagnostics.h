#pragma once

#include <sql.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"

namespace levelizer::database {

// Removes secrets from texts that leave the backend. A driver may echo the connection string,
// or a server its login, in a diagnostic; the password must not travel on in an error text.
class SecretMask {
public:
    SecretMask() = default;
    explicit SecretMask(std::string secret);
    std::string Apply(std::string text) const;

private:
    std::vector<std::string> secrets_;  // the secret as given and as brace-quoted
};

// Every diagnostic record of a handle, as "[SQLSTATE] text" joined by "; ", in the order the
// driver gives them; a note when there is none.
std::string DiagnosticRecords(SQLSMALLINT handleType, SQLHANDLE handle);

// The error (the database error number) with `what` and every diagnostic record of the
// handle, with the secrets masked.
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
