#include "database/odbc/OdbcSession.h"

#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <system_error>
#include <thread>

#include "database/BracketNames.h"
#include "database/LockWaitText.h"
#include "database/odbc/OdbcLockLimit.h"
#include "database/odbc/OdbcText.h"
#include "platform/Error.h"
#include "platform/TextConversions.h"
#include "platform/UserInterface.h"

namespace levelizer::database {

namespace {

// A text answer of SQLGetInfo, or empty when the driver gives none.
std::string InfoText(SQLHDBC connection, SQLUSMALLINT item) {
    char16_t buffer[128] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(connection, item, buffer, sizeof buffer, &length))) return {};
    const auto units = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)) / sizeof(char16_t),
        std::size(buffer) - 1);
    return Utf16ToUtf8(std::u16string_view(buffer, units));
}

// Whether a MariaDB or MySQL connection takes and gives UTF-8 as it is: the server reads the
// statements and values of this connection as utf8mb4 and sends results as utf8mb4. That is
// what the Unicode driver sets up by default, but a DSN or the connection string may name
// another character set, or a statement run at connection may. Anything else, or no answer,
// keeps UTF-16, which the driver converts to whatever the connection speaks.
bool SpeaksUtf8(SQLHDBC connection) {
    try {
        OdbcHandle statement(SQL_HANDLE_STMT, connection);
        std::u16string query =
            u"SELECT @@character_set_client, @@character_set_connection, "
            u"@@character_set_results";
        if (!SQL_SUCCEEDED(SQLExecDirectW(statement.Get(),
                                          reinterpret_cast<SQLWCHAR*>(query.data()),
                                          static_cast<SQLINTEGER>(query.size()))) ||
            !SQL_SUCCEEDED(SQLFetch(statement.Get())))
            return false;
        bool utf8 = true;
        for (SQLUSMALLINT column = 1; column <= 3; ++column) {
            char16_t value[32] = {};
            SQLLEN length = 0;
            utf8 = utf8 &&
                   SQL_SUCCEEDED(SQLGetData(statement.Get(), column, SQL_C_WCHAR, value,
                                            sizeof value, &length)) &&
                   length != SQL_NULL_DATA && std::u16string_view(value) == u"utf8mb4";
        }
        SQLFreeStmt(statement.Get(), SQL_CLOSE);
        return utf8;
    } catch (const Error&) {
        return false;
    }
}

// The last resort of the watchdog: a call that neither the cancel nor the shut-down sockets
// brought back. The run's thread is inside the driver and cannot report anything, so the
// failure is said here and the process ends with the status of a failed run; the status file
// says FAILURE since the run began.
[[noreturn]] void EndTheProcess(const std::string& failure) {
    CurrentUserInterface().ShowEndingMessage(
        failure +
        ". The ODBC driver did not return from its call even after its connection was shut "
        "down, so the program ends here; the status file says FAILURE.");
    std::_Exit(1);
}

}  // namespace

OdbcSession::OdbcSession(OdbcHandle environment, OdbcHandle connection, SecretMask mask,
                         WaitSettings waits, int loginSeconds)
    : environment_(std::move(environment)),
      connection_(std::move(connection)),
      mask_(std::move(mask)),
      socketsBefore_(OpenSockets::Now()),
      waits_(waits),
      loginSeconds_(loginSeconds) {
    OdbcWatchdog::Actions actions;
    actions.cancel = [this] { CancelStatements(); };
    actions.sever = [this] { socketsBefore_.ShutDownThoseOpenedSince(); };
    actions.end = &EndTheProcess;
    watchdog_ = std::make_unique<OdbcWatchdog>(std::move(actions), waits_.observer);
}

void OdbcSession::LearnDialect() {
    const std::string dbms = InfoText(Connection(), SQL_DBMS_NAME);
    sqlServer_ = dbms == "Microsoft SQL Server";
    postgres_ = dbms == "PostgreSQL";
    mariaDb_ = dbms == "MariaDB" || dbms == "MySQL";
    if (mariaDb_ && SpeaksUtf8(Connection())) textForm_ = TextForm::kUtf8;
    const std::string quote = InfoText(Connection(), SQL_IDENTIFIER_QUOTE_CHAR);
    // SQL Server reads square brackets in every setting, double quotes only with
    // QUOTED_IDENTIFIER on. A driver whose quote is a blank (no quoting) or more than one
    // character gets the brackets as they are, and its database refuses them if it must.
    quote_ = (sqlServer_ || quote.size() != 1 || quote[0] == ' ') ? 0 : quote[0];
}

std::string OdbcSession::SqlText(const std::string& statement) const {
    if (quote_ == 0) return statement;
    return TranslateBracketNames(statement, quote_);
}

void OdbcSession::RequireConnected(const char* what) const {
    if (!connected_)
        throw Error(Error::kDatabase, std::string("the ODBC connection is closed: cannot ") + what);
}

void OdbcSession::Disconnect() noexcept {
    if (!connected_) return;
    for (OdbcRowKeeper* keeper : keepers_) keeper->SendKeptRows();
    connected_ = false;
    {
        const std::lock_guard lock(statementsMutex_);
        const bool keep = KeepsHandles();
        for (OdbcHandle* statement : statements_) keep ? statement->Abandon() : statement->Free();
        statements_.clear();
        if (keep) {
            connection_.Abandon();
            environment_.Abandon();
            return;
        }
    }
    // Not under the lock: a watch that runs out cancels, which takes the lock.
    const auto watch = watchdog_->StartClosing("closing the connection",
                                               {waits_.limits.write, kWriteLimitVariable});
    SQLDisconnect(connection_.Get());
}

void OdbcSession::Register(OdbcHandle* statement) {
    const std::lock_guard lock(statementsMutex_);
    statements_.push_back(statement);
}

void OdbcSession::Unregister(OdbcHandle* statement) {
    const std::lock_guard lock(statementsMutex_);
    statements_.erase(std::remove(statements_.begin(), statements_.end(), statement),
                      statements_.end());
}

OdbcWatchdog::Watch OdbcSession::Watch(WaitKind kind, std::string phase) {
    switch (kind) {
        case WaitKind::kLogin: {
            // Drivers keep the login limit themselves, but not all of it: MariaDB's waits
            // without end for the server's greeting once the socket is connected. The watch
            // stands behind them, a moment after the limit.
            const int seconds = std::max(loginSeconds_, 1);
            return watchdog_->Start(
                std::move(phase),
                {std::chrono::seconds(seconds + 2),
                 "the login limit of " + std::to_string(seconds) + " s and 2 s more"});
        }
        case WaitKind::kRead:
            return watchdog_->Start(std::move(phase), {waits_.limits.read, kReadLimitVariable});
        case WaitKind::kWrite:
            break;
    }
    return watchdog_->Start(std::move(phase), {waits_.limits.write, kWriteLimitVariable},
                            "what the database committed before it stopped answering stays in "
                            "the table");
}

void OdbcSession::SetLockLimit(ServerLockLimit limit) {
    watchdog_->SetLockLimit(limit.seconds);
    lockLimit_ = std::move(limit);
}

void OdbcSession::ApplyQueryTimeout(SQLHSTMT statement, WaitKind kind) const {
    if (!sqlServer_) return;
    // A few seconds after the watchdog's limit, so that the watchdog, whose failure names the
    // phase and the limit, comes first where it can; the driver's own timeout stands behind it
    // where the watchdog's cancel cannot reach the server. A driver that refuses the attribute
    // leaves the statement to the watchdog alone.
    const std::chrono::seconds limit =
        (kind == WaitKind::kRead ? waits_.limits.read : waits_.limits.write) +
        std::chrono::seconds(5);
    SQLSetStmtAttrW(statement, SQL_ATTR_QUERY_TIMEOUT,
                    AsPointer(static_cast<SQLULEN>(limit.count())), 0);
}

void OdbcSession::CancelStatements() {
    std::vector<SQLHSTMT> handles;
    {
        const std::lock_guard lock(statementsMutex_);
        for (const OdbcHandle* statement : statements_) handles.push_back(statement->Get());
    }
    if (handles.empty()) return;
    // Counted before the thread starts, so that no handle it holds is freed meanwhile.
    ++*pendingCancels_;
    try {
        std::thread([handles, pending = pendingCancels_] {
            for (const SQLHSTMT handle : handles) SQLCancel(handle);
            --*pending;
        }).detach();
    } catch (const std::system_error&) {
        --*pendingCancels_;  // no cancel: the sockets are shut down next
    }
}

bool OdbcSession::IsLockTimeout(SQLSMALLINT handleType, SQLHANDLE handle) const {
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(
                SQLGetDiagRecW(handleType, handle, record, state, &native, nullptr, 0, &length)))
            return false;
        const std::u16string_view code(reinterpret_cast<const char16_t*>(state), 5);
        // PostgreSQL: lock_not_available; MariaDB and MySQL: ER_LOCK_WAIT_TIMEOUT, for row and
        // table locks alike; SQL Server: the lock request time-out.
        if ((postgres_ && code == u"55P03") || (mariaDb_ && native == 1205) ||
            (sqlServer_ && native == 1222))
            return true;
    }
}

std::string OdbcSession::LockFailureText(const StatementTableName& table, std::string_view detail) {
    LockWait wait;
    wait.object =
        table.plain.empty() ? "a table the statement uses" : "the table " + Quoted(table.plain);
    wait.holderKind = "session";
    if (postgres_ && !table.written.empty()) wait.holder = PostgresLockHolder(*this, table.written);
    if (lockLimit_) {
        if (lockLimit_->seconds) wait.limit = *lockLimit_->seconds;
        wait.limitSource = lockLimit_->source;
    }
    return LockWaitFailure(wait, detail);
}

Error OdbcSession::Failure(std::string_view what, SQLSMALLINT handleType, SQLHANDLE handle,
                           const StatementTableName& table) {
    const std::string records = DiagnosticRecords(handleType, handle, mask_);
    if (const auto givenUp = watchdog_->GivenUp())
        return Error(Error::kDatabase, *givenUp + ": " + records);
    if (IsLockTimeout(handleType, handle))
        return Error(Error::kDatabase, LockFailureText(table, records));
    return Error(Error::kDatabase, std::string(what) + ": " + records);
}

void OdbcSession::NoteFailedBatch(SQLHSTMT statement, const StatementTableName& table) {
    if (IsLockTimeout(SQL_HANDLE_STMT, statement))
        notedLock_ = NotedLock{table, DiagnosticRecords(SQL_HANDLE_STMT, statement, mask_)};
}

std::optional<Error> OdbcSession::TakeStop() {
    if (const auto givenUp = watchdog_->GivenUp()) return Error(Error::kDatabase, *givenUp);
    if (!notedLock_) return std::nullopt;
    const NotedLock noted = std::move(*notedLock_);
    notedLock_.reset();
    return Error(Error::kDatabase, LockFailureText(noted.table, noted.detail));
}

OdbcStatementHandle::OdbcStatementHandle(std::shared_ptr<OdbcSession> session)
    : session_(std::move(session)) {
    session_->RequireConnected("open a statement");
    handle_ = OdbcHandle(SQL_HANDLE_STMT, session_->Connection());
    session_->Register(&handle_);
}

OdbcStatementHandle::~OdbcStatementHandle() {
    session_->Unregister(&handle_);
    // After the unregistering no cancel can take the handle up any more; one that already has
    // it may still be inside the driver.
    if (session_->KeepsHandles()) handle_.Abandon();
}

}  // namespace levelizer::database
