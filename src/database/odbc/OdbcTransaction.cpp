/*
 * Walks a connection through one manual-commit span as a small state machine: the constructor
 * turns autocommit off, SQLEndTran ends the transaction, and autocommit is turned on again only
 * from the ended state.
 */
#include "database/odbc/OdbcTransaction.h"

namespace levelizer::database {

OdbcTransaction::OdbcTransaction(SQLHDBC connection, bool wanted) : connection_(connection) {
    if (wanted && SQL_SUCCEEDED(SQLSetConnectAttrW(connection_, SQL_ATTR_AUTOCOMMIT,
                                                   AsPointer(SQL_AUTOCOMMIT_OFF), 0)))
        state_ = State::kOpen;
}

OdbcTransaction::~OdbcTransaction() {
    // Whatever failed here, the failure that left the scope is the one to report.
    if (state_ == State::kOpen && !RollBack()) return;
    if (state_ == State::kEnded) static_cast<void>(ReturnToAutocommit());
}

bool OdbcTransaction::Commit() {
    if (state_ != State::kOpen) return false;
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT))) return false;
    state_ = State::kEnded;
    return true;
}

bool OdbcTransaction::RollBack() {
    // With nothing open there is nothing to undo, so this is true except after an earlier rollback
    // that failed.
    if (state_ != State::kOpen) return state_ != State::kStuck;
    const bool rolledBack = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK));
    state_ = rolledBack ? State::kEnded : State::kStuck;
    return rolledBack;
}

bool OdbcTransaction::ReturnToAutocommit() {
    if (state_ != State::kEnded) return state_ == State::kNone || state_ == State::kDone;
    // Set before the driver is asked, so that a refused switch is not tried again by the
    // destructor.
    state_ = State::kDone;
    return SQL_SUCCEEDED(
        SQLSetConnectAttrW(connection_, SQL_ATTR_AUTOCOMMIT, AsPointer(SQL_AUTOCOMMIT_ON), 0));
}

}  // namespace levelizer::database
