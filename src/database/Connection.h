#pragma once

#include <memory>
#include <string>

#include "database/Backend.h"
#include "database/ConnectionProperties.h"
#include "database/WaitLimits.h"

namespace levelizer::database {

// A database connection configured by a provider name and named provider properties, then
// opened. The provider "sqloledb" is mapped onto a backend by its "Data Source": "sqlite" is
// the embedded SQLite file named by "Initial Catalog"; "odbc:" and a connection string is that
// ODBC data source; any other name is a SQL Server reached through an installed ODBC driver.
class Connection {
public:
    Connection() = default;
    ~Connection();  // drops the connection: whatever was written is kept
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void SetConnectionTimeout(int seconds) { timeoutSeconds_ = seconds; }
    int ConnectionTimeout() const { return timeoutSeconds_; }
    void SetProvider(std::string provider);
    const std::string& Provider() const { return provider_; }
    void SetProperty(std::string_view name, std::string value);
    const ConnectionProperties& Properties() const { return properties_; }
    // How long the connection waits for a lock and for the database's answers, and who is told
    // of a wait; set before Open.
    void SetWaits(WaitSettings waits) { waits_ = waits; }
    const WaitSettings& Waits() const { return waits_; }

    // Connects; throws Error (with the backend's text, never the password) when it cannot.
    void Open();
    void Close();
    bool IsOpen() const { return backend_ != nullptr; }

    // The engine behind an open connection; throws when the connection is closed.
    BackendConnection& Backend();

private:
    int timeoutSeconds_ = 15;
    std::string provider_;
    ConnectionProperties properties_;
    WaitSettings waits_;
    std::unique_ptr<BackendConnection> backend_;
};

// The backends, each in its own folder. They throw Error when they cannot connect.
std::unique_ptr<BackendConnection> OpenSqliteBackend(const ConnectionProperties& properties,
                                                     const WaitSettings& waits);
std::unique_ptr<BackendConnection> OpenOdbcBackend(const ConnectionProperties& properties,
                                                   int timeoutSeconds, const WaitSettings& waits);

}  // namespace levelizer::database
