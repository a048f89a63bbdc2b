#include "database/Connection.h"
#include "platform/Error.h"

namespace levelizer::database {

// Placeholder until the ODBC backend is built: every ODBC data source is refused.
std::unique_ptr<BackendConnection> OpenOdbcBackend(const ConnectionProperties&, int) {
    throw Error(Error::kDatabase, "the ODBC backend is not built yet");
}

}  // namespace levelizer::database
