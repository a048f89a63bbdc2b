#pragma once

// Runs of the real binary against the test server and against a SQLite file holding the same
// tables, so that the rows a server run writes can be compared with the embedded run's.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "RunProcess.h"
#include "database/servers/ServerSql.h"
#include "database/servers/TestServer.h"

namespace levelizer::testing {

struct Column {
    std::string name;
    std::string type;
};

// A table as the tests define it on every database: its name (as a plain or dotted name that
// the database's quoting takes part by part) and its columns.
struct Table {
    std::string name;
    std::vector<Column> columns;
};

using Values = std::vector<std::optional<std::string>>;
using Switches = std::vector<std::pair<std::string, std::string>>;

// How one database quotes names and numbers rows, and whether its string literals take a
// backslash as an escape (MariaDB's do by default).
struct Dialect {
    std::string (*quote)(std::string_view);
    std::string sequenceColumn;
    bool backslashEscapes = false;
};
Dialect SqliteDialect();
Dialect ServerDialect();

// A plain or dotted name in the dialect's quoting, part by part.
std::string QuotedName(const std::string& name, const Dialect& dialect);
// CREATE TABLE with a first column Seq that numbers the rows (for an output table) or without.
std::string CreateTable(const Table& table, const Dialect& dialect, bool numbered);
// One INSERT of every row, each value a string literal or NULL.
std::string InsertRows(const Table& table, const std::vector<Values>& rows, const Dialect& dialect);
// The rows of a table's columns in the order of Seq.
std::string SelectNumbered(const Table& table, const Dialect& dialect);

// The output table for keys named `keys` (one or two) of `keyType`, an optional description
// and context column, and `levels` levels; the markers are VARCHAR(1), which every server gives
// back with its blank.
Table OutputTable(const std::string& name, const std::vector<std::string>& keys,
                  const std::string& keyType, std::optional<Column> description,
                  std::optional<Column> context, int levels);

struct RunResult {
    e2e::ProcessOutcome process;
    std::optional<std::string> status;
    std::optional<std::string> log;
};

// The start of the binary with these switches plus /N (the status file TRVL42.txt in
// `folder`), /S, /D and /T, and for a password login /U and /P.
e2e::ProcessStart BinaryStart(const std::string& folder, const Switches& switches,
                              const std::string& database, const std::string& name,
                              bool trusted = true, const std::string& user = "",
                              const std::string& password = "");

// Runs the binary so, in a fresh folder; the status file and log are read back.
RunResult RunBinary(const Switches& switches, const std::string& database, const std::string& name,
                    bool trusted = true, const std::string& user = "",
                    const std::string& password = "");

// The data source switch for the test server: "odbc:" and a login.
std::string ServerSource(const std::string& login);

// A connection of the tests' own to the run's database on the test server.
ServerSql ServerConnection();

}  // namespace levelizer::testing
