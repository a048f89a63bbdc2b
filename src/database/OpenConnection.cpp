#include "database/OpenConnection.h"

#include <exception>
#include <iostream>

#include "platform/DiagnosticLine.h"

namespace levelizer::database {

void ConfigureConnection(Connection& connection, const std::string& sServerName,
                         const std::string& sDatabase, bool bTrusted, const std::string& sUserName,
                         const std::string& sPassword) {
    connection.SetConnectionTimeout(20);
    connection.SetProvider("sqloledb");  // before the properties, which belong to it
    connection.SetProperty("Data Source", sServerName);
    if (bTrusted) {
        connection.SetProperty("Integrated Security", "SSPI");
    } else {
        connection.SetProperty("User ID", sUserName);
        connection.SetProperty("Password", sPassword);
    }
    connection.SetProperty("Initial Catalog", sDatabase);
}

std::unique_ptr<Connection> OpenConnection(const std::string& sServerName,
                                           const std::string& sDatabase, bool bTrusted,
                                           const std::string& sUserName,
                                           const std::string& sPassword, std::ostream& diagnostics,
                                           WaitObserver* observer) {
    std::string failure;
    try {
        auto connection = std::make_unique<Connection>();
        ConfigureConnection(*connection, sServerName, sDatabase, bTrusted, sUserName, sPassword);
        connection->SetWaits({WaitLimitsFromEnvironment(), observer});
        connection->Open();
        return connection;
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "an unknown failure";
    }
    // The run logs only that the connection failed; the reason is for whoever watches stderr,
    // on one line. A backend has already kept the password out of the texts it took from its
    // driver; masking our own words again here would only point at the password.
    std::string line = failure;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    diagnostics << DiagnosticLine(
                       MessageKind::Error,
                       "the connection to the database could not be established: " + line)
                << std::endl;
    return nullptr;
}

std::unique_ptr<Connection> OpenConnection(const std::string& sServerName,
                                           const std::string& sDatabase, bool bTrusted,
                                           const std::string& sUserName,
                                           const std::string& sPassword, WaitObserver* observer) {
    return OpenConnection(sServerName, sDatabase, bTrusted, sUserName, sPassword, std::cerr,
                          observer);
}

}  // namespace levelizer::database
