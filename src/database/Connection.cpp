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

void Connection::SetProvider(std::string provider) {
    provider_ = std::move(provider);
}

void Connection::SetProperty(std::string_view name, std::string value) {
    properties_.Set(name, std::move(value));
}

void Connection::Open() {
    if (backend_) throw Error(Error::kDatabase, "the connection is already open");
    if (!EqualsIgnoringAsciiCase(provider_, "sqloledb"))
        throw Error(Error::kDatabase, "the provider '" + provider_ + "' is not known");
    const std::string dataSource = properties_.Get("Data Source").value_or("");
    if (EqualsIgnoringAsciiCase(dataSource, "sqlite"))
        backend_ = OpenSqliteBackend(properties_, waits_);
    else
        backend_ = OpenOdbcBackend(properties_, timeoutSeconds_, waits_);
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
