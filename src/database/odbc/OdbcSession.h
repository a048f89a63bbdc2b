#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "database/StatementTable.h"
#include "database/WaitLimits.h"
#include "database/odbc/OdbcDiagnostics.h"
#include "database/odbc/OdbcHandle.h"
#include "database/odbc/OdbcText.h"
#include "database/odbc/OdbcWatchdog.h"
#include "platform/OpenSockets.h"

namespace levelizer::database {

// A statement that keeps rows to send them together; the session has it send them before it
// disconnects, so that no row handed over is lost.
class OdbcRowKeeper {
public:
    virtual void SendKeptRows() noexcept = 0;

protected:
    ~OdbcRowKeeper() = default;
};

// Which limit a span of calls works against (WaitLimits).
enum class WaitKind { kLogin, kRead, kWrite };

// The limit a server sets on the session's waits for a lock: the program's own (set after the
// login), or the one the connection, the user's account or the server set first, which wins.
struct ServerLockLimit {
    std::optional<std::chrono::seconds> seconds;  // nothing: the server waits without a limit
    std::string source;                           // who set it, as the messages say
};

// The environment and connection handles of one ODBC session, shared by the connection and the
// readers and statements opened on it, so that the handles outlive whichever of them goes last.
// It also watches every call that waits for the server (OdbcWatchdog): the watch is started
// with Watch by whoever makes the calls.
class OdbcSession {
public:
    // Made right before the login, whose sockets it can then tell from those already open.
    // `loginSeconds` is the login limit the connection was given.
    OdbcSession(OdbcHandle environment, OdbcHandle connection, SecretMask mask,
                WaitSettings waits = {}, int loginSeconds = 20);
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
    // A MariaDB or MySQL server.
    bool IsMariaDb() const { return mariaDb_; }
    // Such a server keeps the warnings of a statement (a value it cut to fit, say) in a list of
    // its own that its driver does not pass on.
    bool ListsWarningsApart() const { return mariaDb_; }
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
    // left behind; but where a cancel may still be inside the driver, every handle is let go
    // unfreed instead (see KeepsHandles).
    void Disconnect() noexcept;
    void Register(OdbcHandle* statement);
    void Unregister(OdbcHandle* statement);
    void Register(OdbcRowKeeper* keeper) { keepers_.push_back(keeper); }
    void Unregister(OdbcRowKeeper* keeper) {
        keepers_.erase(std::remove(keepers_.begin(), keepers_.end(), keeper), keepers_.end());
    }
    // Throws unless the session is connected; `what` says what was attempted.
    void RequireConnected(const char* what) const;

    // Watches the calls made until the watch goes, against the limit of `kind`: `phase` says
    // what they do, for the failure's text. Throws the failure once the session was given up.
    [[nodiscard]] OdbcWatchdog::Watch Watch(WaitKind kind, std::string phase);
    // An answer came in a long span of calls (one of many rows sent one by one): its limit runs
    // afresh. Throws the failure once the session was given up.
    void Answered() { watchdog_->Answered(); }
    // The lock limit in force on the connection, once it is known.
    void SetLockLimit(ServerLockLimit limit);
    const std::optional<ServerLockLimit>& LockLimit() const { return lockLimit_; }
    const WaitLimits& Limits() const { return waits_.limits; }
    // Makes a driver that ends a statement on its own when its query timeout passes (SQL
    // Server's) do so shortly after the limit of `kind`, behind the watchdog.
    void ApplyQueryTimeout(SQLHSTMT statement, WaitKind kind) const;

    // The error of a call on `handle` that failed while doing `what` to `table`: the session's
    // failure once it was given up; a lock held past the lock limit, in words that say whose
    // lock on which table and what to do; else `what` and every diagnostic record.
    Error Failure(std::string_view what, SQLSMALLINT handleType, SQLHANDLE handle,
                  const StatementTableName& table = {});
    // A statement of a batch was refused on `statement`: a lock held past the lock limit is
    // kept, so that the batch ends with it (TakeStop) instead of sending its rows again one by
    // one, each of which would wait for the same lock again.
    void NoteFailedBatch(SQLHSTMT statement, const StatementTableName& table);
    // Whether the failed call on `handle` must end the run rather than be passed over or tried
    // again: the session was given up, or a lock was held past the lock limit.
    bool EndsTheRun(SQLSMALLINT handleType, SQLHANDLE handle) const {
        return watchdog_->GivenUp().has_value() || IsLockTimeout(handleType, handle);
    }
    // Why the rows of a refused batch must not go again one by one: the session given up, or a
    // lock noted by NoteFailedBatch (taken with this call). Nothing otherwise.
    std::optional<Error> TakeStop();

    // Whether a cancel may still be inside the driver with the session's handles, so that
    // freeing them would pull them away under it.
    bool KeepsHandles() const { return pendingCancels_->load() > 0; }

private:
    bool IsLockTimeout(SQLSMALLINT handleType, SQLHANDLE handle) const;
    std::string LockFailureText(const StatementTableName& table, std::string_view detail);
    void CancelStatements();

    OdbcHandle environment_;  // declared first: freed after the connection handle
    OdbcHandle connection_;
    SecretMask mask_;
    bool connected_ = false;
    bool sqlServer_ = false;
    bool postgres_ = false;
    bool mariaDb_ = false;
    TextForm textForm_ = TextForm::kUtf16;
    char quote_ = 0;  // 0: names stay in square brackets
    // The open statements, owned by their holders; guarded, since the watchdog's cancel reads
    // them while a statement on another thread may come or go.
    std::mutex statementsMutex_;
    std::vector<OdbcHandle*> statements_;
    std::vector<OdbcRowKeeper*> keepers_;  // the statements that may keep rows
    // How many cancels are inside the driver; shared with their threads, which may outlive the
    // session.
    std::shared_ptr<std::atomic<int>> pendingCancels_ = std::make_shared<std::atomic<int>>(0);
    OpenSockets socketsBefore_;  // the process's sockets before the login
    WaitSettings waits_;
    int loginSeconds_;
    std::optional<ServerLockLimit> lockLimit_;
    struct NotedLock {
        StatementTableName table;
        std::string detail;
    };
    std::optional<NotedLock> notedLock_;
    std::unique_ptr<OdbcWatchdog> watchdog_;  // last: stopped before what its actions use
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
    // The table the statement reads or writes, for the texts of its failures.
    void SetTable(StatementTableName table) { table_ = std::move(table); }
    const StatementTableName& Table() const { return table_; }
    // Throws the session's Failure for the statement unless `result` is a success.
    void Check(SQLRETURN result, std::string_view what) const {
        if (!SQL_SUCCEEDED(result))
            throw session_->Failure(what, SQL_HANDLE_STMT, handle_.Get(), table_);
    }
    // The statement was refused as part of a batch (see OdbcSession::NoteFailedBatch).
    void NoteFailedBatch() const { session_->NoteFailedBatch(handle_.Get(), table_); }

private:
    std::shared_ptr<OdbcSession> session_;
    OdbcHandle handle_;
    StatementTableName table_;
};

}  // namespace levelizer::database
