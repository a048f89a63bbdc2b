#include "database/OpenConnection.h"

#include <exception>

namespace levelizer::database {

ConnectionSettings ConnectionSettingsOf(const std::string& server, const std::string& database,
                                        bool trusted, const std::string& userName,
                                        const std::string& password) {
    ConnectionSettings settings;
    settings.server = server;
    settings.database = database;
    settings.trusted = trusted;
    if (!trusted) {
        settings.userName = userName;
        settings.password = password;
    }
    settings.loginSeconds = 20;
    return settings;
}

ConnectionOutcome OpenConnection(const std::string& server, const std::string& database,
                                 bool trusted, const std::string& userName,
                                 const std::string& password, WaitObserver* observer) {
    std::string failure;
    try {
        auto connection = std::make_unique<Connection>();
        connection->Open(ConnectionSettingsOf(server, database, trusted, userName, password),
                         {WaitLimitsFromEnvironment(), observer});
        return {std::move(connection), {}};
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "an unknown failure";
    }
    // Said on one line, for whoever watches stderr. A backend has already kept the password out
    // of the texts it took from its driver; masking our own words again here would only point
    // at the password.
    for (char& c : failure)
        if (c == '\n' || c == '\r') c = ' ';
    return {nullptr, "the connection to the database could not be established: " + failure};
}

}  // namespace levelizer::database
