/*
 * Allocates ODBC handles and turns a refusal into an Error. A handle that was not made cannot hold
 * diagnostics, so they are read from its parent: the connection for a statement, the environment
 * for a connection.
 */
#include "database/odbc/OdbcHandle.h"

#include "database/odbc/OdbcDiagnostics.h"
#include "platform/Error.h"

namespace levelizer::database {

namespace {

SQLSMALLINT ParentType(SQLSMALLINT type) {
    return type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV;
}

const char* KindName(SQLSMALLINT type) {
    switch (type) {
        case SQL_HANDLE_ENV:
            return "environment";
        case SQL_HANDLE_DBC:
            return "connection";
        default:
            return "statement";
    }
}

}  // namespace

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
    const SQLRETURN result = SQLAllocHandle(type, parent, &handle_);
    if (SQL_SUCCEEDED(result)) return;
    handle_ = SQL_NULL_HANDLE;
    const std::string what =
        std::string("the ODBC driver manager could not allocate a ") + KindName(type) + " handle";
    // An environment has no parent to ask, so its error carries only our own text.
    if (parent == SQL_NULL_HANDLE) throw Error(Error::kDatabase, what);
    ThrowOdbcError(what, ParentType(type), parent, SecretMask());
}

}  // namespace levelizer::database
