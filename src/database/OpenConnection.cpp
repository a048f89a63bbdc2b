#include "database/OpenConnection.h"

#include <exception>
#include <iostream>

namespace levelizer::database {

namespace {

void MaskAll(std::string& text, const std::string& secret) {
    if (secret.empty()) return;
    for (std::size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + 4))
        text.replace(at, secret.size(), "****");
}

}  // namespace

std::string MaskPassword(std::string_view text, std::string_view password) {
    std::string masked(text);
    if (password.empty()) return masked;
    std::string braced;
    for (char c : password) {
        braced += c;
        if (c == '}') braced += '}';
    }
    MaskAll(masked, braced);  // the longer form first, so that no tail of it is left
    MaskAll(masked, std::string(password));
    return masked;
}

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
                                           const std::string& sPassword,
                                           std::ostream& diagnostics) {
    std::string failure;
    try {
        auto connection = std::make_unique<Connection>();
        ConfigureConnection(*connection, sServerName, sDatabase, bTrusted, sUserName, sPassword);
        connection->Open();
        return connection;
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "an unknown failure";
    }
    // The run logs only that the connection failed; the reason is for whoever watches stderr,
    // on one line, and never with the password, whatever a backend put into its text.
    std::string line = MaskPassword(failure, sPassword);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    diagnostics << "Levelizer: the connection to the database could not be established: " << line
                << std::endl;
    return nullptr;
}

std::unique_ptr<Connection> OpenConnection(const std::string& sServerName,
                                           const std::string& sDatabase, bool bTrusted,
                                           const std::string& sUserName,
                                           const std::string& sPassword) {
    return OpenConnection(sServerName, sDatabase, bTrusted, sUserName, sPassword, std::cerr);
}

}  // namespace levelizer::database
