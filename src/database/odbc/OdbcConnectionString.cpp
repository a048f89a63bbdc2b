#include "database/odbc/OdbcConnectionString.h"

#ifndef _WIN32
#include <odbcinst.h>
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "platform/AsciiCase.h"
#include "platform/Error.h"

namespace levelizer::database {

namespace {

constexpr std::string_view kOdbcPrefix = "odbc:";
constexpr std::string_view kFreeTds = "FreeTDS";

constexpr std::array<std::string_view, 4> kSqlServerDrivers = {
    "ODBC Driver 18 for SQL Server",
    "ODBC Driver 17 for SQL Server",
    kFreeTds,
    "SQL Server",
};

// Composes keyword={value}; pairs, refusing what the driver at hand cannot take unchanged.
class Composer {
public:
    explicit Composer(bool freeTds) : freeTds_(freeTds) {}

    void Add(std::string_view keyword, std::string_view value, std::string_view property) {
        if (value.find('\0') != std::string_view::npos)
            throw Error(Error::kDatabase, "the connection setting \"" + std::string(property) +
                                              "\" holds a NUL character, which no connection "
                                              "string can carry; no connection was attempted");
        if (freeTds_ && value.find('}') != std::string_view::npos)
            throw Error(Error::kDatabase,
                        "the connection setting \"" + std::string(property) +
                            "\" holds a \"}\", which the FreeTDS driver cannot take in a "
                            "connection string without changing it; no connection was attempted");
        text_.append(keyword).append("=").append(BraceQuoted(value)).append(";");
    }
    // A fixed keyword and value of our own.
    void AddLiteral(std::string_view keyword, std::string_view value) {
        text_.append(keyword).append("=").append(value).append(";");
    }
    std::string Take() { return std::move(text_); }

private:
    bool freeTds_;
    std::string text_;
};

// The keywords of a connection string with their values, in the order given: pairs split at
// ";" outside braces, a value in braces taken with "}}" as "}".
std::vector<std::pair<std::string, std::string>> Keywords(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t equals = text.find('=', pos);
        const std::size_t semicolon = text.find(';', pos);
        if (equals == std::string_view::npos || equals > semicolon) {
            if (semicolon == std::string_view::npos) break;
            pos = semicolon + 1;  // a part without "=": nothing a driver reads
            continue;
        }
        std::string keyword(text.substr(pos, equals - pos));
        while (!keyword.empty() && keyword.front() == ' ') keyword.erase(keyword.begin());
        while (!keyword.empty() && keyword.back() == ' ') keyword.pop_back();
        std::string value;
        std::size_t i = equals + 1;
        while (i < text.size() && text[i] == ' ') ++i;
        if (i < text.size() && text[i] == '{') {
            for (++i; i < text.size(); ++i) {
                if (text[i] == '}') {
                    if (i + 1 < text.size() && text[i + 1] == '}') {
                        value += '}';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i];
            }
            const std::size_t end = text.find(';', i);
            pos = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            const std::size_t end = text.find(';', i);
            value = std::string(text.substr(i, end == std::string_view::npos ? end : end - i));
            while (!value.empty() && value.back() == ' ') value.pop_back();
            pos = end == std::string_view::npos ? text.size() : end + 1;
        }
        pairs.emplace_back(std::move(keyword), std::move(value));
    }
    return pairs;
}

// True for a Driver value that names FreeTDS: its registered name, or its library.
bool NamesFreeTds(std::string_view driver) {
    if (EqualsIgnoringAsciiCase(driver, kFreeTds)) return true;
    const std::size_t slash = driver.find_last_of('/');
    const std::string_view file =
        slash == std::string_view::npos ? driver : driver.substr(slash + 1);
    return file.size() >= 10 && EqualsIgnoringAsciiCase(file.substr(0, 10), "libtdsodbc");
}

// True for a Driver value that names psqlODBC: its library (psqlodbcw.so, psqlodbca.so,
// psqlodbc35w.dll ...), given as the value itself or as the Driver entry that odbcinst.ini
// holds for the name the value gives.
bool NamesPsqlOdbc(std::string_view driver, const DsnEntryReader& driverEntry) {
    auto isLibrary = [](std::string_view path) {
        const std::size_t slash = path.find_last_of("/\\");
        const std::string_view file =
            slash == std::string_view::npos ? path : path.substr(slash + 1);
        return file.size() >= 8 && EqualsIgnoringAsciiCase(file.substr(0, 8), "psqlodbc");
    };
    if (isLibrary(driver)) return true;
    if (!driverEntry) return false;
    const std::optional<std::string> library = driverEntry(std::string(driver), "Driver");
    return library && isLibrary(*library);
}

// What a user's own string gets for the driver it names (its Driver, or the Driver of its DSN
// as `dsnEntry` reads it); each only where neither the string nor its DSN sets it itself, so
// that a user's explicit setting holds.
//
// FreeTDS: the promises that the composed SQL Server string keeps. The login timeout holds
// only with a fixed protocol version (see SqlServerString), and a Server named without a port
// or an instance is reached on 1433 only when the port is given. A version set in the
// environment (TDSVER) is the user's too. The port is left to a DSN or a freetds.conf entry
// (Servername), which hold their own.
//
// psqlODBC: Protocol=7.4-1, its setting for rolling the whole transaction back when a statement
// fails in it. By default (7.4-2) it sets a savepoint before every statement in a transaction,
// one round trip more for each INSERT of many rows. A batch that fails is rolled back whole
// and its rows sent again one by one anyway, each in a transaction of its own (autocommit),
// where the setting changes nothing.
std::string DriverDefaults(std::string_view text, const DsnEntryReader& dsnEntry,
                           const DsnEntryReader& driverEntry) {
    const auto pairs = Keywords(text);
    auto find = [&](std::string_view keyword) -> const std::string* {
        for (const auto& [key, value] : pairs)
            if (EqualsIgnoringAsciiCase(key, keyword)) return &value;
        return nullptr;
    };
    const std::string* dsn = find("DSN");
    auto inDsn = [&](const char* key) -> std::optional<std::string> {
        if (!dsn || !dsnEntry) return std::nullopt;
        return dsnEntry(*dsn, key);
    };
    const std::string* driver = find("Driver");
    const std::optional<std::string> dsnDriver = driver ? std::nullopt : inDsn("Driver");
    const std::string* named = driver ? driver : dsnDriver ? &*dsnDriver : nullptr;
    if (!named) return {};
    if (NamesPsqlOdbc(*named, driverEntry))
        return find("Protocol") || inDsn("Protocol") ? "" : "Protocol=7.4-1;";
    if (!NamesFreeTds(*named)) return {};
    std::string added;
    if (!find("TDS_Version") && !inDsn("TDS_Version") && !std::getenv("TDSVER"))
        added += "TDS_Version=7.4;";
    if (dsn) return added;
    const std::string* server = find("Server");
    if (server && !find("Port") && !find("Servername") &&
        server->find_first_of(",\\") == std::string::npos)
        added += "Port=1433;";
    return added;
}

std::string OdbcString(const ConnectionSettings& settings, std::string_view given,
                       const DsnEntryReader& dsnEntry, const DsnEntryReader& driverEntry) {
    std::string text(given);
    if (const std::string added = DriverDefaults(given, dsnEntry, driverEntry); !added.empty()) {
        if (!text.empty() && text.back() != ';') text += ';';
        text += added;
    }
    const std::string& database = settings.database;
    if (database.empty()) return text;
    // The driver behind an "odbc:" string is not known here, and drivers differ in how they
    // read a value: FreeTDS does not undo a doubled "}", the SQLite driver takes no braces at
    // all and reads "{" as part of the name. So no quoting can be relied on, and a name that
    // would need it is refused: with ";" it could end its value and add a keyword of its own
    // (a library for the driver to load, say), with "=" it could read as one, and braces mean
    // something to some drivers and nothing to others.
    const std::size_t bad = database.find_first_of(std::string_view(";{}=\0", 5));
    if (bad != std::string::npos) {
        const std::string shown =
            database[bad] == '\0' ? "a NUL character" : std::string{'"', database[bad], '"'};
        throw Error(Error::kDatabase,
                    "the database name holds " + shown +
                        ", which cannot be appended to an \"odbc:\" connection string whose driver "
                        "may read it as part of the string; give the database inside the "
                        "\"odbc:\" string instead; no connection was attempted");
    }
    if (!text.empty() && text.back() != ';') text += ';';
    return text + "Database=" + database + ";";
}

std::string SqlServerString(const ConnectionSettings& settings,
                            std::span<const std::string> installedDrivers) {
    const auto driver = ChooseSqlServerDriver(installedDrivers);
    if (!driver) {
        std::string names;
        for (auto name : kSqlServerDrivers) {
            if (!names.empty()) names += ", ";
            names += '"';
            names += name;
            names += '"';
        }
        throw Error(Error::kDatabase,
                    "no SQL Server ODBC driver is installed (looked for " + names + ")");
    }
    const bool freeTds = EqualsIgnoringAsciiCase(*driver, kFreeTds);
    Composer composer(freeTds);
    composer.Add("Driver", *driver, "driver");
    const std::string& server = settings.server;
    composer.Add("Server", server, "Data Source");
    // A SQL Server listens on 1433 unless it is a named instance ("host\\instance", whose port
    // the driver asks the server's browser service for) or the name carries its port
    // ("host,port"). Microsoft's drivers know that; FreeTDS, given a host alone and no port in
    // its freetds.conf, does not connect at all.
    if (freeTds && server.find_first_of(",\\") == std::string::npos)
        composer.AddLiteral("Port", "1433");
    // FreeTDS left to choose the protocol version tries TDS 7.4 and, when the server does not
    // answer within the login timeout, falls back to the Sybase protocol, whose login waits
    // without any timeout. Every SQL Server since 2012 speaks 7.4, and older ones answer a
    // 7.4 login with their own version.
    if (freeTds) composer.AddLiteral("TDS_Version", "7.4");
    // An empty database name leaves the choice to the login's default database.
    if (!settings.database.empty()) composer.Add("Database", settings.database, "Initial Catalog");

    // Encryption stays at each driver's default. For the ODBC Driver 18 that is Encrypt=yes with
    // the server certificate checked, so a local server with a self-signed certificate is
    // refused until it has a certificate the client trusts; setting TrustServerCertificate here
    // would accept any server that answers, password and all.
    if (settings.trusted) {
        // On Linux both Microsoft's drivers and FreeTDS log in through Kerberos here, with the
        // ticket of the account that runs the program; FreeTDS does so because no UID is given.
        composer.AddLiteral("Trusted_Connection", "yes");
    } else {
        if (settings.userName.empty())
            throw Error(Error::kDatabase,
                        "the login by user name and password has an empty user name, which the "
                        "SQL Server drivers would turn into a trusted login; no connection was "
                        "attempted");
        composer.Add("UID", settings.userName, "User ID");
        composer.Add("PWD", settings.password, "Password");
    }
    return composer.Take();
}

}  // namespace

bool IsOdbcDataSource(std::string_view dataSource) {
    return dataSource.size() >= kOdbcPrefix.size() &&
           EqualsIgnoringAsciiCase(dataSource.substr(0, kOdbcPrefix.size()), kOdbcPrefix);
}

std::span<const std::string_view> SqlServerDrivers() {
    return kSqlServerDrivers;
}

std::optional<std::string> ChooseSqlServerDriver(std::span<const std::string> installedDrivers) {
    for (auto wanted : kSqlServerDrivers)
        for (const auto& installed : installedDrivers)
            if (EqualsIgnoringAsciiCase(installed, wanted)) return installed;
    return std::nullopt;
}

std::string BraceQuoted(std::string_view value) {
    std::string quoted = "{";
    for (char c : value) {
        quoted += c;
        if (c == '}') quoted += '}';
    }
    quoted += '}';
    return quoted;
}

std::string ComposeConnectionString(const ConnectionSettings& settings,
                                    std::span<const std::string> installedDrivers,
                                    const DsnEntryReader& dsnEntry,
                                    const DsnEntryReader& driverEntry) {
    if (IsOdbcDataSource(settings.server))
        return OdbcString(settings, std::string_view(settings.server).substr(kOdbcPrefix.size()),
                          dsnEntry, driverEntry);
    return SqlServerString(settings, installedDrivers);
}

namespace {

std::optional<std::string> ReadIniEntry(const std::string& section, const std::string& key,
                                        const char* file) {
#ifdef _WIN32
    // The Windows build links no installer library; a DSN or a driver there is taken as it
    // stands.
    static_cast<void>(section);
    static_cast<void>(key);
    static_cast<void>(file);
    return std::nullopt;
#else
    char value[1024] = {};
    const int length =
        SQLGetPrivateProfileString(section.c_str(), key.c_str(), "", value, sizeof value, file);
    if (length <= 0) return std::nullopt;
    return std::string(value, static_cast<std::size_t>(std::min<int>(length, sizeof value - 1)));
#endif
}

}  // namespace

std::optional<std::string> ReadDsnEntry(const std::string& dsn, const std::string& key) {
    return ReadIniEntry(dsn, key, "odbc.ini");
}

std::optional<std::string> ReadDriverEntry(const std::string& driver, const std::string& key) {
    return ReadIniEntry(driver, key, "odbcinst.ini");
}

}  // namespace levelizer::database
