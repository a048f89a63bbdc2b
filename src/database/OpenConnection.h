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
// The connection waits for locks and answers as long as WaitLimitsFromEnvironment says (a
// variable that says something else than a number of seconds is a failure to connect), and
// tells `observer` of a wait, if there is one.
std::unique_ptr<Connection> OpenConnection(const std::string& sServerName,
                                           const std::string& sDatabase, bool bTrusted,
                                           const std::string& sUserName,
                                           const std::string& sPassword,
                                           WaitObserver* observer = nullptr);
std::unique_ptr<Connection> OpenConnection(const std::string& sServerName,
                                           const std::string& sDatabase, bool bTrusted,
                                           const std::string& sUserName,
                                           const std::string& sPassword, std::ostream& diagnostics,
                                           WaitObserver* observer = nullptr);

// The configuration steps of OpenConnection, everything but the Open; apart for tests.
void ConfigureConnection(Connection& connection, const std::string& sServerName,
                         const std::string& sDatabase, bool bTrusted, const std::string& sUserName,
                         const std::string& sPassword);

}  // namespace levelizer::database
