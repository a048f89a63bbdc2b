#pragma once

#include "database/odbc/OdbcApi.h"

namespace levelizer::database {

// Autocommit turned off on a connection for as long as the guard lives, so that what is sent
// meanwhile is committed or rolled back as one. However the scope is left, what was neither
// committed nor rolled back is rolled back and autocommit is turned on again; an exception on
// its way out therefore leaves neither half a batch in the database nor a connection that keeps
// every later statement in a transaction nobody commits. The one exception is a rollback that
// fails: autocommit then stays off, since turning it on would commit whatever of the
// transaction the database still holds.
//
// Commit, RollBack and ReturnToAutocommit end the transaction the way the caller chooses; each
// answers false where the driver refuses, its diagnostics then on the connection handle, and
// the destructor does nothing the caller has already done or tried.
class OdbcTransaction {
public:
    // `wanted` false holds nothing, for a connection without transactions.
    explicit OdbcTransaction(SQLHDBC connection, bool wanted = true);
    ~OdbcTransaction();
    OdbcTransaction(const OdbcTransaction&) = delete;
    OdbcTransaction& operator=(const OdbcTransaction&) = delete;

    // Whether autocommit was turned off: false where it was not wanted or the driver refused.
    bool Held() const { return state_ != State::kNone; }

    // Commits. False: nothing was committed and the transaction is still open.
    [[nodiscard]] bool Commit();
    // Rolls back. False: autocommit stays off for good (see above).
    [[nodiscard]] bool RollBack();
    // Turns autocommit on again once the transaction was committed or rolled back.
    [[nodiscard]] bool ReturnToAutocommit();

private:
    enum class State {
        kNone,   // autocommit never left
        kOpen,   // autocommit off, nothing ended yet
        kEnded,  // committed or rolled back; autocommit still off
        kStuck,  // the rollback failed: autocommit stays off
        kDone,   // autocommit turned on again, or tried
    };

    SQLHDBC connection_;
    State state_ = State::kNone;
};

}  // namespace levelizer::database
