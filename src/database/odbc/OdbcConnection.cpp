/*
 * Opens an ODBC data source and makes the readers and statements that work on it. Opening runs
 * from the environment handle through the connection string and the login to the session's setup,
 * and a failure at any step throws, so no half-open connection is returned. The two handles and
 * the password mask move into one OdbcSession, which the connection then shares with its readers
 * and statements.
 */
#include "database/odbc/OdbcConnection.h"

#include "database/Connection.h"
#include "database/odbc/OdbcConnectionString.h"
#include "database/odbc/OdbcLockLimit.h"
#include "database/odbc/OdbcReader.h"
#include "database/odbc/OdbcStatement.h"
#include "database/odbc/OdbcText.h"
#include "platform/Error.h"

namespace levelizer::database {

std::unique_ptr<BackendReader> OdbcConnection::OpenReader(const std::string& sql) {
    return std::make_unique<OdbcReader>(session_, sql);
}

std::unique_ptr<BackendStatement> OdbcConnection::Prepare(const std::string& sql,
                                                          std::span<const Parameter> parameters) {
    return std::make_unique<OdbcStatement>(session_, sql, parameters, batchRows_);
}

std::vector<std::string> InstalledOdbcDrivers(SQLHENV environment) {
    std::vector<std::string> drivers;
    std::u16string name(256, u'\0');
    std::u16string attributes(1024, u'\0');
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLSMALLINT nameLength = 0, attributesLength = 0;
        const SQLRETURN result =
            SQLDriversW(environment, direction, reinterpret_cast<SQLWCHAR*>(name.data()),
                        static_cast<SQLSMALLINT>(name.size()), &nameLength,
                        reinterpret_cast<SQLWCHAR*>(attributes.data()),
                        static_cast<SQLSMALLINT>(attributes.size()), &attributesLength);
        if (result == SQL_NO_DATA) break;
        // A text cut to fit its buffer comes back as SQL_SUCCESS_WITH_INFO, which passes this
        // check, so a long attribute list does not end the listing.
        CheckOdbc(result, "the ODBC driver manager could not list the installed drivers",
                  SQL_HANDLE_ENV, environment, SecretMask());
        // Asking for the first driver again would return the same one forever.
        direction = SQL_FETCH_NEXT;
        // A name too long for the buffer is no SQL Server driver's name.
        if (nameLength < static_cast<SQLSMALLINT>(name.size()))
            drivers.push_back(Utf16ToUtf8(std::u16string_view(name.data(), nameLength)));
    }
    return drivers;
}

std::unique_ptr<BackendConnection> OpenOdbcBackend(const ConnectionSettings& settings,
                                                   const WaitSettings& waits) {
    SecretMask mask(settings.password);
    const int timeoutSeconds = settings.loginSeconds;
    OdbcHandle environment(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    // ODBC wants the version declared before the environment lists drivers or allocates a
    // connection handle.
    CheckOdbc(SQLSetEnvAttr(environment.Get(), SQL_ATTR_ODBC_VERSION, AsPointer(SQL_OV_ODBC3), 0),
              "the ODBC driver manager refused ODBC version 3", SQL_HANDLE_ENV, environment.Get(),
              mask);

    std::vector<std::string> drivers;
    // An "odbc:" string is used without this list, so the driver manager is asked only for a plain
    // server name.
    if (!IsOdbcDataSource(settings.server)) drivers = InstalledOdbcDrivers(environment.Get());
    std::u16string text =
        Utf8ToUtf16(ComposeConnectionString(settings, drivers, ReadDsnEntry, ReadDriverEntry),
                    "connection string");

    OdbcHandle connection(SQL_HANDLE_DBC, environment.Get());
    const SQLHDBC dbc = connection.Get();
    // The login timeout has to be set before connecting. A negative setting becomes 0, which in
    // ODBC means no limit: 15 stays 15, -1 becomes 0.
    CheckOdbc(SQLSetConnectAttrW(
                  dbc, SQL_ATTR_LOGIN_TIMEOUT,
                  AsPointer(static_cast<SQLULEN>(timeoutSeconds > 0 ? timeoutSeconds : 0)), 0),
              "the ODBC driver manager refused the login timeout", SQL_HANDLE_DBC, dbc, mask);
    CheckOdbc(SQLSetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT, AsPointer(SQL_AUTOCOMMIT_ON), 0),
              "the ODBC driver manager refused autocommit", SQL_HANDLE_DBC, dbc, mask);

    // The mask is moved away here, so later failures are reported through the session; dbc keeps
    // the raw handle value for the calls below.
    auto session = std::make_shared<OdbcSession>(std::move(environment), std::move(connection),
                                                 std::move(mask), waits, timeoutSeconds);
    SQLSMALLINT completedLength = 0;
    SQLRETURN result;
    {
        const auto watch = session->Watch(WaitKind::kLogin, "logging in");
        // With SQL_DRIVER_NOPROMPT an incomplete string fails instead of opening a dialog.
        result = SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()),
                                   static_cast<SQLSMALLINT>(text.size()), nullptr, 0,
                                   &completedLength, SQL_DRIVER_NOPROMPT);
    }
    // The string may hold the password: it is not kept beyond the call.
    std::fill(text.begin(), text.end(), u'\0');
    // Checked only after the overwrite above, so that a failed login clears the text too.
    if (!SQL_SUCCEEDED(result))
        throw session->Failure("the ODBC connection could not be opened", SQL_HANDLE_DBC, dbc);
    session->MarkConnected();
    {
        const auto watch = session->Watch(WaitKind::kWrite, "setting up the session");
        session->LearnDialect();
        SetUpLockLimit(*session);
    }
    return std::make_unique<OdbcConnection>(std::move(session));
}

}  // namespace levelizer::database
