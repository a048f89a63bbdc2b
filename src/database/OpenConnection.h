#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "database/Connection.h"

namespace levelizer::database {

// The one connection of a run: timeout 20 seconds, provider "sqloledb", then the properties
// "Data Source" (the server), the login ("Integrated Security" = "SSPI" when trusted, else
// "User ID" and "Password"), and "Initial Catalog" (the database, also when empty), then
// opened. The values are used exactly as given. Returns no connection (null) on any failure:
// the caller reports that on its own terms. The backend's text of the failure goes to
// `diagnostics` (stderr) as one line, with the password masked should it appear in it.
std::unique_ptr<Connection> OpenConnection(const std::string& sServerName,
                                           const std::string& sDatabase, bool bTrusted,
                                           const std::string& sUserName,
                                           const std::string& sPassword);
std::unique_ptr<Connection> OpenConnection(const std::string& sServerName,
                                           const std::string& sDatabase, bool bTrusted,
                                           const std::string& sUserName,
                                           const std::string& sPassword, std::ostream& diagnostics);

// The configuration steps of OpenConnection, everything but the Open; apart for tests.
void ConfigureConnection(Connection& connection, const std::string& sServerName,
                         const std::string& sDatabase, bool bTrusted, const std::string& sUserName,
                         const std::string& sPassword);

}  // namespace levelizer::database
