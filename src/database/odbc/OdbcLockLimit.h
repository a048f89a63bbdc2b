#pragma once

#include <string>

#include "database/odbc/OdbcSession.h"

namespace levelizer::database {

// Sets the session's lock limit on the server, right after the login, and tells the session
// which limit is in force (SetLockLimit): the program's own (the lock limit of WaitLimits)
// unless the connection set one of its own, which wins. How each server tells that:
// - PostgreSQL: lock_timeout set by the connection (psqlODBC's ConnSettings, or libpq options
//   in pqopt) counts, whatever its value; one set for the account, the database or the server
//   counts when it is not 0 (no limit);
// - MariaDB and MySQL: lock_wait_timeout (table locks) and innodb_lock_wait_timeout (row
//   locks), each where the session's value differs from the server's global one (set by the
//   connection's InitStmt); otherwise the program's;
// - SQL Server: LOCK_TIMEOUT where it is not -1 (no limit), else the program's.
// Any other database keeps its own ways, and the watchdog's limits stand behind them. A server
// that refuses the question or the setting keeps what it has; nothing fails for it.
void SetUpLockLimit(OdbcSession& session);

// Who holds a lock on the table (as the statement writes it, in square brackets) on a
// PostgreSQL server, as the server's lock list tells it: "PostgreSQL session 4242 (user
// levelizer, application psql, in a transaction for 35 s)". Empty where nobody does any more
// or the server does not say.
std::string PostgresLockHolder(OdbcSession& session, const std::string& table);

}  // namespace levelizer::database
