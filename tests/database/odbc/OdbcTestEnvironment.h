#pragma once

// A private ODBC set-up for the tests of this program: a temporary folder with an odbcinst.ini
// that registers the SQLite ODBC driver as "SQLite3" and FreeTDS as "FreeTDS", an empty odbc.ini
// and freetds.conf, and no Kerberos configuration or ticket. The environment variables that
// point the driver manager, FreeTDS and Kerberos there are set before the first test runs, so
// nothing system-wide is read or needed.

#include <filesystem>
#include <string>

namespace levelizer::testing {

inline constexpr const char* kSqliteDriver = "SQLite3";

// The folder of the private set-up (valid while the tests run).
const std::filesystem::path& OdbcTestFolder();

}  // namespace levelizer::testing
