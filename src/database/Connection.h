#pragma once

#include <memory>
#include <string>

#include "database/Backend.h"
#include "database/ConnectionSettings.h"
#include "database/WaitLimits.h"

namespace levelizer::database {

// A database connection, opened on the backend its settings' server picks (see
// ConnectionSettings).
class Connection {
public:
    Connection() = default;
    ~Connection();  // drops the connection: whatever was written is kept
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects; throws Error (with the backend's text, never the password) when it cannot.
    // `waits` says how long the connection waits for a lock and for the database's answers, and
    // who is told of a wait.
    void Open(const ConnectionSettings& settings, const WaitSettings& waits = {});
    void Close();
    bool IsOpen() const { return backend_ != nullptr; }

    // The engine behind an open connection; throws when the connection is closed.
    BackendConnection& Backend();

private:
    std::unique_ptr<BackendConnection> backend_;
};

// The backends, each in its own folder. They throw Error when they cannot connect.
std::unique_ptr<BackendConnection> OpenSqliteBackend(const ConnectionSettings& settings,
                                                     const WaitSettings& waits);
std::unique_ptr<BackendConnection> OpenOdbcBackend(const ConnectionSettings& settings,
                                                   const WaitSettings& waits);

}  // namespace levelizer::database
