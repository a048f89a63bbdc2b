#pragma once

#include <memory>
#include <string>

#include "database/Connection.h"
#include "database/ConnectionSettings.h"

namespace levelizer::database {

// What OpenConnection came to: the open connection, or why there is none.
struct ConnectionOutcome {
    std::unique_ptr<Connection> connection;  // null when it could not be opened
    // Then: what failed and the backend's reason, on one line, the password kept out of it.
    std::string failure;
};

// The settings of a run's connection from its five values, used exactly as given: a trusted
// login carries no user name or password, any other login both, also when they are empty; the
// login may take 20 seconds.
ConnectionSettings ConnectionSettingsOf(const std::string& server, const std::string& database,
                                        bool trusted, const std::string& userName,
                                        const std::string& password);

// The one connection of a run, opened with ConnectionSettingsOf. It waits for locks and answers
// as long as WaitLimitsFromEnvironment says (a variable that says something else than a number
// of seconds is a failure to connect), and tells `observer` of a wait, if there is one. Every
// failure comes back as the outcome's text, never as an exception: the caller reports it on
// its own terms.
ConnectionOutcome OpenConnection(const std::string& server, const std::string& database,
                                 bool trusted, const std::string& userName,
                                 const std::string& password, WaitObserver* observer = nullptr);

}  // namespace levelizer::database
