#include "database/odbc/OdbcSession.h"

#include "platform/Error.h"

namespace levelizer::database {

void OdbcSession::RequireConnected(const char* what) const {
    if (!connected_)
        throw Error(Error::kDatabase, std::string("the ODBC connection is closed: cannot ") + what);
}

OdbcStatementHandle::OdbcStatementHandle(std::shared_ptr<OdbcSession> session)
    : session_(std::move(session)) {
    session_->RequireConnected("open a statement");
    handle_ = OdbcHandle(SQL_HANDLE_STMT, session_->Connection());
    session_->Register(&handle_);
}

OdbcStatementHandle::~OdbcStatementHandle() {
    session_->Unregister(&handle_);
}

}  // namespace levelizer::database
