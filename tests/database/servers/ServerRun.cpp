/*
 * Turns table descriptions and rows into SQL text and launches the program under test with its
 * command line. The SQL builders take a Dialect, so one Table yields matching statements for
 * SQLite and for the current server; they return text and leave running it to the caller. Rows
 * keep their insertion order through the Seq column: CreateTable adds it, InsertRows leaves it for
 * the database to fill, and SelectNumbered sorts by it.
 */
#include "database/servers/ServerRun.h"

#include "SqlLiteral.h"

namespace levelizer::testing {

namespace {

// Doubles a quote inside the name so that it cannot end the identifier early: a"b becomes "a""b".
std::string SqliteQuote(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string ServerQuote(std::string_view name) {
    return CurrentServer().Quote(name);
}

}  // namespace

std::string QuotedName(const std::string& name, const Dialect& dialect) {
    std::string out;
    std::size_t start = 0;
    for (;;) {
        // At the last part dot is npos, and substr cuts the huge count down to the end of the
        // name. For main.Src the second pass starts at 5 and quotes Src, so the dot stays outside
        // the quotes.
        const std::size_t dot = name.find('.', start);
        out += dialect.quote(std::string_view(name).substr(start, dot - start));
        if (dot == std::string::npos) return out;
        out += '.';
        start = dot + 1;
    }
}

Dialect SqliteDialect() {
    return {SqliteQuote, "Seq INTEGER PRIMARY KEY AUTOINCREMENT"};
}

Dialect ServerDialect() {
    return {ServerQuote, CurrentServer().SequenceColumn(), CurrentServer().Name() == "MariaDB"};
}

std::string CreateTable(const Table& table, const Dialect& dialect, bool numbered) {
    std::string sql = "CREATE TABLE " + QuotedName(table.name, dialect) + " (";
    if (numbered) sql += dialect.sequenceColumn + ", ";
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        sql += (i ? ", " : "") + dialect.quote(table.columns[i].name) + " " + table.columns[i].type;
    return sql + ")";
}

// Expects at least one row, and in each row one value per column in the table's order.
std::string InsertRows(const Table& table, const std::vector<Values>& rows,
                       const Dialect& dialect) {
    std::string sql = "INSERT INTO " + QuotedName(table.name, dialect) + " (";
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        sql += (i ? ", " : "") + dialect.quote(table.columns[i].name);
    sql += ") VALUES ";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        sql += r ? ", (" : "(";
        for (std::size_t i = 0; i < rows[r].size(); ++i) {
            std::string literal = e2e::SqlLiteral(rows[r][i]);
            if (dialect.backslashEscapes) {
                // The insert moves the original backslash to at + 1, so the search resumes at at +
                // 2; one place earlier it would find the same backslash forever. a\b becomes a\\b,
                // which the server reads as a\b.
                for (std::size_t at = literal.find('\\'); at != std::string::npos;
                     at = literal.find('\\', at + 2))
                    literal.insert(at, 1, '\\');
            }
            sql += (i ? ", " : "") + literal;
        }
        sql += ")";
    }
    return sql;
}

std::string SelectNumbered(const Table& table, const Dialect& dialect) {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        sql += (i ? ", " : "") + dialect.quote(table.columns[i].name);
    return sql + " FROM " + QuotedName(table.name, dialect) + " ORDER BY Seq";
}

Table OutputTable(const std::string& name, const std::vector<std::string>& keys,
                  const std::string& keyType, std::optional<Column> description,
                  std::optional<Column> context, int levels) {
    Table table{name, {}};
    // Four key columns count as two keys of two parts, so every level then takes two columns as
    // well.
    const bool twoPart = keys.size() == 4;
    for (const auto& key : keys) table.columns.push_back({key, keyType});
    if (description) table.columns.push_back(*description);
    if (context) table.columns.push_back(*context);
    // The loop stops below levels: 3 with single-part keys and no description adds Level_1,
    // Prefix_1, Level_2 and Prefix_2, while 1 adds no level columns.
    for (int n = 1; n < levels; ++n) {
        const std::string level = "Level_" + std::to_string(n);
        if (twoPart) {
            table.columns.push_back({level + "ColOne", keyType});
            table.columns.push_back({level + "ColTwo", keyType});
        } else {
            table.columns.push_back({level, keyType});
        }
        if (description) table.columns.push_back({"Desc_" + std::to_string(n), description->type});
        table.columns.push_back({"Prefix_" + std::to_string(n), "VARCHAR(1)"});
    }
    table.columns.push_back({"Child_Prefix", "VARCHAR(1)"});
    return table;
}

e2e::ProcessStart BinaryStart(const std::string& folder, const Switches& switches,
                              const std::string& database, const std::string& name, bool trusted,
                              const std::string& user, const std::string& password) {
    e2e::ProcessStart start;
    start.program = LEVELIZER_BINARY;
    // The 42 must match the TRVL42 file names that RunBinary reads back.
    start.arguments = {"/N", folder + "/@42"};
    for (const auto& [flag, value] : switches) {
        start.arguments.push_back(flag);
        start.arguments.push_back(value);
    }
    start.arguments.insert(start.arguments.end(), {"/S", database});
    if (!name.empty()) start.arguments.insert(start.arguments.end(), {"/D", name});
    start.arguments.insert(start.arguments.end(), {"/T", trusted ? "True" : "False"});
    if (!trusted) start.arguments.insert(start.arguments.end(), {"/U", user, "/P", password});
    start.environment = e2e::ConsoleEnvironment();
    start.timeout = std::chrono::seconds(120);
    return start;
}

RunResult RunBinary(const Switches& switches, const std::string& database, const std::string& name,
                    bool trusted, const std::string& user, const std::string& password) {
    e2e::TemporaryFolder folder;
    RunResult result;
    result.process = e2e::RunProcess(
        BinaryStart(folder.Path(), switches, database, name, trusted, user, password));
    result.status = e2e::ReadFileBytes(folder / "TRVL42.txt");
    result.log = e2e::ReadFileBytes(folder / "TRVL42.log");
    return result;
}

std::string ServerSource(const std::string& login) {
    return "odbc:" + login;
}

ServerSql ServerConnection() {
    // The login must end in a semicolon for Database= to start a keyword of its own. ServerSql
    // cannot be copied, so the object is built directly in the caller's place.
    return ServerSql(CurrentServer().PasswordLogin() + "Database=" + CurrentServer().Database() +
                     ";");
}

}  // namespace levelizer::testing
