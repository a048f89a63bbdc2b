#include "database/Connection.h"

#include "platform/AsciiCase.h"
#include "platform/Error.h"

namespace levelizer::database {

Connection::~Connection() {
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; the backend has done what it could to keep the rows.
    }
}

void Connection::Open(const ConnectionSettings& settings, const WaitSettings& waits) {
    if (backend_) throw Error(Error::kDatabase, "the connection is already open");
    if (EqualsIgnoringAsciiCase(settings.server, "sqlite"))
        backend_ = OpenSqliteBackend(settings, waits);
    else
        backend_ = OpenOdbcBackend(settings, waits);
}

void Connection::Close() {
    if (!backend_) return;
    auto backend = std::move(backend_);
    backend->Close();
}

BackendConnection& Connection::Backend() {
    if (!backend_) throw Error(Error::kDatabase, "the connection is not open");
    return *backend_;
}

}  // namespace levelizer::database
