/*
 * Asks the server which lock wait limit the connection already has and, where none was chosen for
 * it, sets the program's own with a SET statement. SetUpLockLimit picks the function for the
 * database; that function reads the current values through Ask, weighs them and answers with a
 * ServerLockLimit for the session to keep. A refused question travels up as an empty optional
 * rather than as an exception, and the session is then told nothing. PostgresLockHolder uses the
 * same Ask later on, to describe the session that keeps a table locked.
 */
#include "database/odbc/OdbcLockLimit.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "database/odbc/OdbcText.h"
#include "platform/Error.h"

namespace levelizer::database {

namespace {

using Row = std::vector<std::optional<std::string>>;
using namespace std::chrono;

// The rows of a question the program asks the server for itself, every value as text; the
// parameter, if any, goes to the one marker. Nothing when the server refuses it.
std::optional<std::vector<Row>> Ask(SQLHDBC connection, std::u16string query,
                                    const std::u16string* parameter = nullptr) {
    try {
        OdbcHandle statement(SQL_HANDLE_STMT, connection);
        const SQLHSTMT handle = statement.Get();
        // The driver reads a bound parameter when the statement runs, not when it is bound, so the
        // text and its length live out here, beyond the binding, until SQLExecDirectW has
        // returned.
        std::u16string value = parameter ? *parameter : std::u16string();
        SQLLEN valueLength = static_cast<SQLLEN>(value.size() * sizeof(char16_t));
        // The column size is kept at 1 or more because ODBC does not take 0 as the size of a
        // variable-length parameter; an empty text still goes out with length 0.
        if (parameter &&
            !SQL_SUCCEEDED(SQLBindParameter(handle, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                            std::max<std::size_t>(1, value.size()), 0, value.data(),
                                            valueLength, &valueLength)))
            return std::nullopt;
        if (!SQL_SUCCEEDED(SQLExecDirectW(handle, reinterpret_cast<SQLWCHAR*>(query.data()),
                                          static_cast<SQLINTEGER>(query.size()))))
            return std::nullopt;
        SQLSMALLINT columns = 0;
        if (!SQL_SUCCEEDED(SQLNumResultCols(handle, &columns))) return std::nullopt;
        // An empty list means the statement ran without giving rows, which is not the same as no
        // list at all, the sign of a refusal.
        std::vector<Row> rows;
        // A statement without a result (SET) has no rows to fetch.
        for (; columns > 0;) {
            const SQLRETURN fetched = SQLFetch(handle);
            if (fetched == SQL_NO_DATA) break;
            if (!SQL_SUCCEEDED(fetched)) return std::nullopt;
            Row row;
            for (SQLUSMALLINT column = 1; column <= columns; ++column) {
                char16_t text[256] = {};
                SQLLEN length = 0;
                if (!SQL_SUCCEEDED(
                        SQLGetData(handle, column, SQL_C_WCHAR, text, sizeof text, &length)))
                    return std::nullopt;
                if (length == SQL_NULL_DATA) {
                    row.push_back(std::nullopt);
                    continue;
                }
                // The driver gives the length in bytes and for the whole value, even when it cut
                // the text to fit. A value of 300 characters reports 600 bytes, thus 300 units,
                // and is held to the 255 that fit before the terminator. A negative length (total
                // unknown) counts as 0.
                const std::size_t units = std::min<std::size_t>(
                    static_cast<std::size_t>(std::max<SQLLEN>(length, 0)) / sizeof(char16_t),
                    std::size(text) - 1);
                row.push_back(Utf16ToUtf8(std::u16string_view(text, units)));
            }
            rows.push_back(std::move(row));
        }
        SQLFreeStmt(handle, SQL_CLOSE);
        return rows;
    } catch (const Error&) {
        return std::nullopt;
    }
}

// Only success counts: a SET has no result columns, so Ask returns an empty list, and that is a
// value too.
bool Run(SQLHDBC connection, const std::string& statement) {
    return Ask(connection, Utf8ToUtf16(statement, "statement")).has_value();
}

// The first row's values, when the answer has that many.
std::optional<Row> FirstRow(const std::optional<std::vector<Row>>& rows, std::size_t values) {
    // A NULL among the first `values` columns makes the whole row unusable, so callers may read
    // those without a check. Columns after them can still be NULL.
    if (!rows || rows->empty() || (*rows)[0].size() < values) return std::nullopt;
    for (std::size_t i = 0; i < values; ++i)
        if (!(*rows)[0][i]) return std::nullopt;
    return (*rows)[0];
}

// The whole text must be the number: "50" gives 50, while "50ms" stops after two of its four
// characters and gives nothing, as does an empty text, for which stod throws.
std::optional<double> Number(const std::string& text) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        return used == text.size() ? std::optional<double>(value) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Whole seconds, a part of one counted whole.
seconds SecondsOf(double value, double perSecond) {
    // With 1000 per second, 1500 ms becomes 2499 / 1000, cut to 2 s; 1000 ms stays 1 s, and 0
    // stays 0.
    return seconds(static_cast<long long>((value + perSecond - 1) / perSecond));
}

ServerLockLimit Ours(seconds limit) {
    return {limit, kLockLimitVariable};
}

std::optional<ServerLockLimit> PostgresLimit(SQLHDBC connection, seconds ours) {
    const auto row = FirstRow(
        Ask(connection,
            u"SELECT setting, source FROM pg_catalog.pg_settings WHERE name = 'lock_timeout'"),
        2);
    if (!row) return std::nullopt;
    const auto milliseconds = Number(*(*row)[0]);
    const std::string& source = *(*row)[1];
    if (!milliseconds) return std::nullopt;
    // PostgreSQL gives this setting in milliseconds, with 0 for no limit, which becomes an empty
    // limit here.
    const std::optional<seconds> set =
        *milliseconds > 0 ? std::optional<seconds>(SecondsOf(*milliseconds, 1000)) : std::nullopt;
    // The source is looked at before the value, so a 0 that the connection chose is kept as "no
    // limit" and not replaced by the program's limit.
    if (source == "session" || source == "client")
        return ServerLockLimit{set, "the lock_timeout the connection sets"};
    if (set) return ServerLockLimit{set, "the server's lock_timeout"};
    // The server takes milliseconds: a limit of 30 s is sent as 30000.
    if (!Run(connection, "SET lock_timeout = " + std::to_string(ours.count() * 1000)))
        return std::nullopt;
    return Ours(ours);
}

std::optional<ServerLockLimit> MariaDbLimit(SQLHDBC connection, seconds ours) {
    const auto row =
        FirstRow(Ask(connection,
                     u"SELECT @@SESSION.lock_wait_timeout, @@GLOBAL.lock_wait_timeout, "
                     u"@@SESSION.innodb_lock_wait_timeout, "
                     u"@@GLOBAL.innodb_lock_wait_timeout"),
                 4);
    if (!row) return std::nullopt;
    seconds longest{0};
    int theConnections = 0;
    const char* names[] = {"lock_wait_timeout", "innodb_lock_wait_timeout"};
    // The row holds session and global values in pairs: the first name uses columns 0 and 1, the
    // second columns 2 and 3.
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string& session = *(*row)[2 * i];
        const std::string& global = *(*row)[2 * i + 1];
        const auto value = Number(session);
        // A connection that sets the very value the server has globally cannot be told from one
        // that sets nothing, so the program's limit replaces it.
        if (session != global && value) {
            ++theConnections;
            longest = std::max(longest, SecondsOf(*value, 1));
        } else if (Run(connection, std::string("SET SESSION ") + names[i] + " = " +
                                       std::to_string(ours.count()))) {
            longest = std::max(longest, ours);
        } else if (value) {
            // The SET was refused, so the session's old value stays in force and counts. If the
            // program's 30 s went through for one variable and the other stays at 50 s, the
            // longest wait is 50 s.
            longest = std::max(longest, SecondsOf(*value, 1));
        }
    }
    if (theConnections == 2)
        return ServerLockLimit{longest, "the lock wait timeouts the connection sets"};
    // One limit the connection's, the other the program's: a failed wait cannot tell which of
    // the two ended it, so neither is named.
    if (theConnections == 1) return ServerLockLimit{std::nullopt, {}};
    return ServerLockLimit{longest, kLockLimitVariable};
}

std::optional<ServerLockLimit> SqlServerLimit(SQLHDBC connection, seconds ours) {
    const auto row = FirstRow(Ask(connection, u"SELECT @@LOCK_TIMEOUT"), 1);
    const auto milliseconds = row ? Number(*(*row)[0]) : std::nullopt;
    if (!milliseconds) return std::nullopt;
    // Here 0 is a setting of its own, meaning not to wait at all, so it is kept; only a negative
    // value lets the program's limit in.
    if (*milliseconds >= 0)
        return ServerLockLimit{SecondsOf(*milliseconds, 1000),
                               "the LOCK_TIMEOUT set before the run"};
    if (!Run(connection, "SET LOCK_TIMEOUT " + std::to_string(ours.count() * 1000)))
        return std::nullopt;
    return Ours(ours);
}

}  // namespace

void SetUpLockLimit(OdbcSession& session) {
    const seconds ours = session.Limits().lock;
    std::optional<ServerLockLimit> limit;
    if (session.IsPostgres())
        limit = PostgresLimit(session.Connection(), ours);
    else if (session.IsMariaDb())
        limit = MariaDbLimit(session.Connection(), ours);
    else if (session.IsSqlServer())
        limit = SqlServerLimit(session.Connection(), ours);
    if (limit) session.SetLockLimit(*limit);
}

std::string PostgresLockHolder(OdbcSession& session, const std::string& table) {
    try {
        // The watch is held until the function returns, so the question itself cannot wait
        // unobserved.
        const auto watch = session.Watch(WaitKind::kWrite, "asking the server who holds the lock");
        const std::u16string name = Utf8ToUtf16(session.SqlText(table), "table name");
        // Only the pid is required; user, application and transaction age may be NULL and are
        // checked one by one below. Of several holders the query gives the one with the oldest
        // transaction, and it leaves out this connection's own locks. A table name the server
        // cannot resolve makes the query fail, which ends as an empty answer.
        const auto row = FirstRow(
            Ask(session.Connection(),
                u"SELECT CAST(l.pid AS pg_catalog.text), a.usename, a.application_name, "
                u"CAST(CAST(EXTRACT(EPOCH FROM pg_catalog.now() - a.xact_start) AS "
                u"pg_catalog.int8) AS pg_catalog.text) "
                u"FROM pg_catalog.pg_locks l JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid "
                u"WHERE l.locktype = 'relation' AND l.granted "
                u"AND l.pid <> pg_catalog.pg_backend_pid() "
                u"AND l.relation = CAST(CAST(? AS pg_catalog.text) AS pg_catalog.regclass) "
                u"ORDER BY a.xact_start NULLS LAST LIMIT 1",
                &name),
            1);
        if (!row) return {};
        std::string holder = "PostgreSQL session " + *(*row)[0];
        std::vector<std::string> about;
        if ((*row)[1] && !(*row)[1]->empty()) about.push_back("user " + *(*row)[1]);
        if ((*row)[2] && !(*row)[2]->empty()) about.push_back("application " + *(*row)[2]);
        if ((*row)[3]) about.push_back("in a transaction for " + *(*row)[3] + " s");
        // The first detail opens the bracket and later ones follow a comma, so a holder with no
        // details has no empty brackets.
        for (std::size_t i = 0; i < about.size(); ++i) holder += (i == 0 ? " (" : ", ") + about[i];
        if (!about.empty()) holder += ")";
        return holder;
    } catch (const Error&) {
        return {};  // a given-up session cannot ask; the failure says so itself
    }
}

}  // namespace levelizer::database
