#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/ConnectionSettings.h"

namespace levelizer::database {

// The ODBC connection string for a connection's settings.
//
// A server of "odbc:" and a connection string is that string as it stands, with the database
// appended as Database when it is not empty, as it stands: the driver is not known, so no
// quoting can be relied on, and a name holding ";", "{", "}", "=" or NUL is refused. Any other
// server names a SQL Server, reached through the first of `SqlServerDrivers()` found among
// `installedDrivers`; the string is composed of Driver, Server, Database (when not empty) and
// the login: Trusted_Connection=yes for the trusted login, else UID and PWD (the user name and
// the password); FreeTDS also gets TDS_Version=7.4.
//
// Every value is brace-quoted with "}" doubled, so no setting can end its value early and add a
// keyword; the string ends with ";". Throws Error (database error number, the reason and never
// a value) where a setting cannot be put into a connection string unchanged:
// - no SQL Server driver is installed;
// - a value holds a NUL character (the driver would see the string end there);
// - with FreeTDS, a value holds "}": it does not undo the doubling, so the value would reach
//   the server changed or, worse, end early;
// - a user-and-password login with an empty user name: the drivers take a login without a
//   user for a trusted one, which is not the login that was asked for.
//
// A user's string whose driver is FreeTDS (its Driver, or the Driver of its DSN as `dsnEntry`
// reads it) also gets TDS_Version=7.4 where neither it, its DSN nor TDSVER sets a version, and
// Port=1433 where it names a Server alone without a Port. One whose driver is psqlODBC (its
// library named, or a driver name whose odbcinst.ini entry, as `driverEntry` reads it, names
// that library) gets Protocol=7.4-1 where neither it nor its DSN sets Protocol.
using DsnEntryReader =
    std::function<std::optional<std::string>(const std::string& dsn, const std::string& key)>;
std::string ComposeConnectionString(const ConnectionSettings& settings,
                                    std::span<const std::string> installedDrivers,
                                    const DsnEntryReader& dsnEntry = {},
                                    const DsnEntryReader& driverEntry = {});

// A keyword of a DSN as the driver manager's odbc.ini holds it (the user's, then the
// system's); nothing where the DSN or the keyword is not there.
std::optional<std::string> ReadDsnEntry(const std::string& dsn, const std::string& key);
// The same for an installed driver's entry in odbcinst.ini.
std::optional<std::string> ReadDriverEntry(const std::string& driver, const std::string& key);

// "odbc:" (in any letter case) at the start of a server setting.
bool IsOdbcDataSource(std::string_view dataSource);

// The SQL Server drivers, best first.
std::span<const std::string_view> SqlServerDrivers();

// The installed name of the best SQL Server driver, compared without regard to letter case.
std::optional<std::string> ChooseSqlServerDriver(std::span<const std::string> installedDrivers);

// A value in braces with every "}" doubled.
std::string BraceQuoted(std::string_view value);

}  // namespace levelizer::database
