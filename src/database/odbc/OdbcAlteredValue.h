#pragma once

#include "database/odbc/OdbcApi.h"

#include <memory>
#include <optional>
#include <string>

#include "database/odbc/OdbcSession.h"

namespace levelizer::database {

// Where a database stored a value other than the one a statement sent it, having cut a text to
// its column's width, rounded a number, put a column's default in the place of a NULL or the
// like, instead of refusing the row. The program writes exactly the values it was given or
// none, so such a row is refused, as it is by a database that refuses such values itself.

// The first diagnostic record of a statement that ran with information (SQL_SUCCESS_WITH_INFO)
// and says a value was changed: SQLSTATE 01004 (string data, right truncated), 01S07
// (fractional truncation), or any of class 22 (data exception) given as a warning. As
// "[SQLSTATE] text", not yet masked; nothing when no record says so.
std::optional<std::string> AlteredValueInDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

// Whether a statement handle holds any diagnostic record at all.
bool HasDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

// The same from the server's own list of warnings of the statement that ran last on the
// session, for a MariaDB or MySQL server (OdbcSession::ListsWarningsApart), whose driver passes
// no warning of the server's on: a value truncated (1265), out of range (1264), of the wrong
// kind (1292, 1366), too long (1406), a NULL made the column's default (1048, 1263) and the
// like. As the server's text, not yet masked. Throws Error when the list cannot be read, since
// then nothing tells that the values went in as they were.
std::optional<std::string> AlteredValueInServerWarnings(
    const std::shared_ptr<OdbcSession>& session);

}  // namespace levelizer::database
