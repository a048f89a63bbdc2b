#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "database/odbc/OdbcDiagnostics.h"
#include "database/odbc/OdbcHandle.h"
#include "database/odbc/OdbcText.h"

namespace levelizer::database {

// A statement that keeps rows to send them together; the session has it send them before it
// disconnects, so that no row handed over is lost.
class OdbcRowKeeper {
public:
    virtual void SendKeptRows() noexcept = 0;

protected:
    ~OdbcRowKeeper() = default;
};

// The environment and connection handles of one ODBC session, shared by the connection and the
// readers and statements opened on it, so that the handles outlive whichever of them goes last.
class OdbcSession {
public:
    OdbcSession(OdbcHandle environment, OdbcHandle connection, SecretMask mask)
        : environment_(std::move(environment)),
          connection_(std::move(connection)),
          mask_(std::move(mask)) {}
    ~OdbcSession() { Disconnect(); }
    OdbcSession(const OdbcSession&) = delete;
    OdbcSession& operator=(const OdbcSession&) = delete;

    SQLHDBC Connection() const { return connection_.Get(); }
    // Asks the driver of the open connection how it quotes names and whether a SQL Server
    // stands behind it; called once, right after connecting.
    void LearnDialect();
    // A SQL Server: its names stay in square brackets and its drivers' column types count as
    // they are.
    bool IsSqlServer() const { return sqlServer_; }
    // A PostgreSQL server, whose driver sends parameter arrays one row per round trip.
    bool IsPostgres() const { return postgres_; }
    // A MariaDB or MySQL server, which keeps the warnings of a statement (a value it cut to
    // fit, say) in a list of its own that its driver does not pass on.
    bool ListsWarningsApart() const { return warningsApart_; }
    // How text values go to the driver and come back. UTF-8 on a MariaDB or MySQL connection
    // that reads and writes utf8mb4: its driver converts every UTF-16 value through iconv,
    // most of its time on a long run, and hands UTF-8 over as it is. UTF-16 everywhere else.
    TextForm TextValues() const { return textForm_; }
    // A statement written with names in square brackets, as the driver's database reads it:
    // each name in the driver's own quote character, with that character doubled inside.
    std::string SqlText(const std::string& statement) const;
    const SecretMask& Mask() const { return mask_; }
    bool Connected() const { return connected_; }
    void MarkConnected() { connected_ = true; }
    // Ends the session. The rows that statements keep are sent first; with autocommit every
    // statement has been committed as it ran, so nothing written is lost. The statements still
    // open are freed first, so that the disconnect cannot be refused for them and no handle is
    // left behind.
    void Disconnect() noexcept {
        if (!connected_) return;
        for (OdbcRowKeeper* keeper : keepers_) keeper->SendKeptRows();
        connected_ = false;
        for (OdbcHandle* statement : statements_) statement->Free();
        statements_.clear();
        SQLDisconnect(connection_.Get());
    }
    void Register(OdbcHandle* statement) { statements_.push_back(statement); }
    void Unregister(OdbcHandle* statement) {
        statements_.erase(std::remove(statements_.begin(), statements_.end(), statement),
                          statements_.end());
    }
    void Register(OdbcRowKeeper* keeper) { keepers_.push_back(keeper); }
    void Unregister(OdbcRowKeeper* keeper) {
        keepers_.erase(std::remove(keepers_.begin(), keepers_.end(), keeper), keepers_.end());
    }
    // Throws unless the session is connected; `what` says what was attempted.
    void RequireConnected(const char* what) const;

private:
    OdbcHandle environment_;  // declared first: freed after the connection handle
    OdbcHandle connection_;
    SecretMask mask_;
    bool connected_ = false;
    bool sqlServer_ = false;
    bool postgres_ = false;
    bool warningsApart_ = false;
    TextForm textForm_ = TextForm::kUtf16;
    char quote_ = 0;                       // 0: names stay in square brackets
    std::vector<OdbcHandle*> statements_;  // the open statements, owned by their holders
    std::vector<OdbcRowKeeper*> keepers_;  // the statements that may keep rows
};

// A statement handle on a session; when the session is closed first, the session frees it.
class OdbcStatementHandle {
public:
    explicit OdbcStatementHandle(std::shared_ptr<OdbcSession> session);
    ~OdbcStatementHandle();
    OdbcStatementHandle(const OdbcStatementHandle&) = delete;
    OdbcStatementHandle& operator=(const OdbcStatementHandle&) = delete;

    SQLHSTMT Get() const { return handle_.Get(); }
    OdbcSession& Session() const { return *session_; }
    // Throws with every diagnostic record of the statement unless `result` is a success.
    void Check(SQLRETURN result, std::string_view what) const {
        CheckOdbc(result, what, SQL_HANDLE_STMT, handle_.Get(), session_->Mask());
    }

private:
    std::shared_ptr<OdbcSession> session_;
    OdbcHandle handle_;
};

}  // namespace levelizer::database
