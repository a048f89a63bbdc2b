#include "database/Connection.h"
#include "platform/Error.h"

namespace levelizer::database {

// Placeholder until the SQLite backend is built.
std::unique_ptr<BackendConnection> OpenSqliteBackend(const ConnectionProperties&, int) {
    throw Error(Error::kDatabase, "the SQLite backend is not built yet");
}

}  // namespace levelizer::database
