#pragma once

#include <string>

namespace levelizer::database {

// What a connection is opened with: where the database is and who logs in. The server picks
// the backend: "sqlite" (in any letter case) is the embedded SQLite file that `database` names;
// "odbc:" and a connection string is that ODBC data source, with `database` as its database
// when not empty; any other name is a SQL Server reached through an installed ODBC driver. The
// values are used exactly as they are given. The password may be in here: nothing prints it.
// Every member has its default written out, so that a value may name only some of them.
struct ConnectionSettings {
    std::string server = {};
    std::string database = {};
    // The login of the account the program runs under; the user name and the password are then
    // not used at all.
    bool trusted = true;
    std::string userName = {};
    std::string password = {};
    // How long the login may take.
    int loginSeconds = 20;
};

}  // namespace levelizer::database
