// Table and column names from the settings reach statement text only as quoted identifiers.
// For any names, the source query (BuildSourceQuery) and the insert statement
// (PrepareInsertCommand) prepare on SQLite against a table of exactly those names, and SQLite's
// authorizer shows that the query reads that table's key, description and context columns and
// nothing else, and that the insert writes that table and nothing else. A row inserted through
// the statement, with one distinct value per parameter, lands in the column named after each
// parameter, and the source query reads those values back under its aliases.
//
// The names are written into the settings the ways a person would: as they are (with blanks
// around them, which are dropped), or in square brackets with "]" doubled (needed where a name
// holds a dot, begins with "[" or has blanks at its ends). The statements are checked in the
// form the SQLite backend prepares them: its translation of bracketed names.
//
// Input, fields separated by NUL bytes: options (byte 0: bit 0 two-part keys, bit 1 description,
// bit 2 context, bits 3-4 how the table names its schema, bit 5 blanks after the commas of the
// two-part settings; byte 1: the level count), then the table, child, second child, parent,
// second parent, description and context names, each after a byte that picks its form.

#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "database/BracketNames.h"
#include "database/BuildSourceQuery.h"
#include "database/Connection.h"
#include "output/PrepareInsertCommand.h"
#include "platform/RecordingUserInterface.h"

namespace {

using namespace levelizer;

[[noreturn]] void Fail(const std::string& what, const std::string& detail = "") {
    std::fprintf(stderr, "property violated: %s\n%s\n", what.c_str(), detail.c_str());
    std::abort();
}

// The fuzzer's own way of writing a name into SQLite's text, independent of the program's.
std::string DoubleQuoted(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string Folded(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A name as a setting gives it: `form` picks plain or bracketed, with or without blanks
// around; plain is only possible where the program would read the text as that very name.
std::string AsSetting(const std::string& name, unsigned form) {
    const bool plainPossible = name.find('.') == std::string::npos && name.front() != '[' &&
                               name.front() != ' ' && name.back() != ' ';
    const bool blanks = (form & 2) != 0;
    std::string text;
    if ((form & 1) == 0 && plainPossible) {
        text = name;
    } else {
        text = "[";
        for (char c : name) {
            if (c == ']') text += ']';
            text += c;
        }
        text += "]";
    }
    return blanks ? "  " + text + " " : text;
}

struct Event {
    int action;
    std::string a, b, db;
};

int Record(void* events, int action, const char* a, const char* b, const char* db, const char*) {
    static_cast<std::vector<Event>*>(events)->push_back(
        {action, a ? a : "", b ? b : "", db ? db : ""});
    return SQLITE_OK;
}

// The fuzzer's own connection, on the same file as the program's; it sees every statement
// before it runs. Double-quoted text never falls back to a string literal here, so a name that
// missed its column cannot pass unseen.
class Checker {
public:
    explicit Checker(const std::string& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            Fail("cannot open the fuzzer's database");
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        Exec("PRAGMA journal_mode=OFF");
        Exec("PRAGMA synchronous=OFF");
    }
    bool Exec(const std::string& sql) {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Prepares with the authorizer on; the events of the preparation go to `events`.
    sqlite3_stmt* Prepare(const std::string& sql, std::vector<Event>& events) {
        events.clear();
        sqlite3_set_authorizer(db_, Record, &events);
        sqlite3_stmt* stmt = nullptr;
        const int rc =
            sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
        sqlite3_set_authorizer(db_, nullptr, nullptr);
        if (rc != SQLITE_OK) Fail("the statement does not prepare: " + Message(), sql);
        return stmt;
    }
    std::string Message() const { return sqlite3_errmsg(db_); }
    sqlite3* Db() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

struct Names {
    std::string table;
    std::vector<std::string> read;     // the columns the source query reads, in select order
    std::vector<std::string> written;  // the columns of the insert, in parameter order
};

struct Fuzz {
    std::string file;
    std::unique_ptr<Checker> checker;
    std::unique_ptr<database::Connection> program;  // the program's own connection
    ScopedRecordingUserInterface ui;
};

Fuzz& Shared() {
    static Fuzz* fuzz = [] {
        auto* f = new Fuzz;
        const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        f->file = std::string(shm) + "/levelizer-fuzz-names-" + std::to_string(getpid()) + ".db";
        unlink(f->file.c_str());
        f->checker = std::make_unique<Checker>(f->file);
        f->program = std::make_unique<database::Connection>();
        f->program->Open({.server = "sqlite", .database = f->file});
        std::atexit([] { unlink(Shared().file.c_str()); });
        return f;
    }();
    return *fuzz;
}

void CheckSelect(Fuzz& fuzz, const std::string& query, const Names& names,
                 const std::vector<std::string>& aliases, const std::vector<std::string>& values) {
    const std::string sql = database::TranslateBracketNames(query);
    std::vector<Event> events;
    sqlite3_stmt* stmt = fuzz.checker->Prepare(sql, events);
    std::multiset<std::string> read;
    for (const Event& e : events) {
        if (e.action == SQLITE_SELECT) continue;
        if (e.action == SQLITE_FUNCTION && Folded(e.b) == "rtrim") continue;
        if (e.action == SQLITE_READ && e.a == names.table && e.db == "main") {
            read.insert(e.b);
            continue;
        }
        Fail("the source query does more than read the table (action " + std::to_string(e.action) +
                 " on '" + e.a + "'.'" + e.b + "')",
             sql);
    }
    if (read != std::multiset<std::string>(names.read.begin(), names.read.end()))
        Fail("the source query reads other columns", sql);
    if (sqlite3_column_count(stmt) != static_cast<int>(aliases.size()))
        Fail("the source query has other result columns", sql);
    for (std::size_t i = 0; i < aliases.size(); ++i)
        if (aliases[i] != sqlite3_column_name(stmt, static_cast<int>(i)))
            Fail("a result column has another alias", sql);
    if (sqlite3_step(stmt) != SQLITE_ROW) Fail("the source query finds no row", sql);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto* text = sqlite3_column_text(stmt, static_cast<int>(i));
        if (!text || values[i] != reinterpret_cast<const char*>(text))
            Fail("the source query reads another value under " + aliases[i], sql);
    }
    if (sqlite3_step(stmt) != SQLITE_DONE) Fail("the source query finds more rows", sql);
    sqlite3_finalize(stmt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 2048) return 0;
    std::vector<std::string> fields;
    {
        const std::string_view input(reinterpret_cast<const char*>(data), size);
        std::size_t start = 0;
        for (std::size_t i = 0; i <= input.size(); ++i)
            if (i == input.size() || input[i] == '\0') {
                fields.emplace_back(input.substr(start, i - start));
                start = i + 1;
            }
    }
    const std::string options = fields[0];
    const unsigned o0 = options.size() > 0 ? static_cast<unsigned char>(options[0]) : 0;
    const bool twoPart = o0 & 1;
    const bool description = o0 & 2;
    const bool context = o0 & 4;
    const unsigned schema = (o0 >> 3) & 3;
    const std::string commaBlank = (o0 & 32) ? ", " : ",";
    const int16_t levels = static_cast<int16_t>(
        1 + (options.size() > 1 ? static_cast<unsigned char>(options[1]) : 0) % 3);

    // Each name: its form byte and its text (a default where the input has none).
    static const char* const kDefaults[] = {"T", "C1", "C2", "P1", "P2", "D", "X"};
    std::string raw[7];
    unsigned form[7];
    for (int i = 0; i < 7; ++i) {
        const std::string& f = static_cast<std::size_t>(i + 1) < fields.size() ? fields[i + 1] : "";
        form[i] = f.empty() ? 0 : static_cast<unsigned char>(f[0]);
        raw[i] = f.size() > 1 ? f.substr(1) : kDefaults[i];
        // A key setting is split at its commas before its parts are quoted (and a comma in the
        // child setting is what makes the keys two-part), so key names hold none.
        if (i >= 1 && i <= 4 && (twoPart || i == 1))
            for (char& c : raw[i])
                if (c == ',') c = ';';
    }
    if (Folded(raw[0]).rfind("sqlite_", 0) == 0) return 0;  // SQLite keeps these for itself

    Names names;
    names.table = raw[0];
    std::vector<std::string> aliases;
    auto key = [&](int i, const char* alias) {
        names.read.push_back(raw[i]);
        names.written.push_back(raw[i]);
        aliases.push_back(alias);
    };
    key(1, "Child1");
    if (twoPart) key(2, "Child2");
    key(3, "Parent1");
    if (twoPart) key(4, "Parent2");
    if (description) key(5, "AccDesc");
    if (context) key(6, "Context");
    for (int n = 1; n < levels; ++n) {
        const std::string number = std::to_string(n);
        if (twoPart) {
            names.written.push_back("Level_" + number + "ColOne");
            names.written.push_back("Level_" + number + "ColTwo");
        } else {
            names.written.push_back("Level_" + number);
        }
        if (description) names.written.push_back("Desc_" + number);
        names.written.push_back("Prefix_" + number);
    }
    names.written.push_back("Child_Prefix");

    std::set<std::string> distinct;
    for (const auto& n : names.written)
        if (!distinct.insert(Folded(n)).second) return 0;  // one table cannot hold both

    Fuzz& fuzz = Shared();
    std::string create = "CREATE TABLE " + DoubleQuoted(names.table) + " (";
    for (std::size_t i = 0; i < names.written.size(); ++i)
        create += (i ? ", " : "") + DoubleQuoted(names.written[i]) + " VARCHAR(30)";
    create += ")";
    if (!fuzz.checker->Exec(create)) return 0;  // a name SQLite will not take for a table

    static const char* const kSchemas[] = {"", "main.", "[main].", " Main . "};
    const std::string table = kSchemas[schema] + AsSetting(raw[0], form[0]);
    std::string child = AsSetting(raw[1], form[1]);
    std::string parent = AsSetting(raw[3], form[3]);
    if (twoPart) {
        child += commaBlank + AsSetting(raw[2], form[2]);
        parent += commaBlank + AsSetting(raw[4], form[4]);
    }
    const std::string desc = description ? AsSetting(raw[5], form[5]) : "";
    const std::string ctx = context ? AsSetting(raw[6], form[6]) : "";

    // The insert: authorised as a write of the table alone, and each parameter's value lands
    // in the column of its name.
    (*fuzz.ui).messages.clear();
    const FieldType text{database::adVarChar, 30};
    const OutputLayout layout({child, parent, desc, ctx}, {text, text, text, text, text, 30},
                              LevelCells(levels));
    auto command = PrepareInsertCommand(*fuzz.program, table, layout).command;
    if (!command)
        Fail("the insert command is not prepared",
             (*fuzz.ui).messages.empty() ? "" : (*fuzz.ui).messages.back().text);
    const std::string insert = database::TranslateBracketNames(command->CommandText);
    std::vector<Event> events;
    sqlite3_stmt* stmt = fuzz.checker->Prepare(insert, events);
    for (const Event& e : events)
        if (!(e.action == SQLITE_INSERT && e.a == names.table && e.db == "main"))
            Fail("the insert does more than write the table", insert);
    if (events.empty()) Fail("the insert writes nothing", insert);
    const auto& parameters = command->Parameters();
    if (parameters.Count() != names.written.size() ||
        sqlite3_bind_parameter_count(stmt) != static_cast<int>(names.written.size()))
        Fail("the insert has another number of parameters", insert);
    std::vector<std::string> values;
    for (std::size_t i = 0; i < names.written.size(); ++i)
        values.push_back("v" + std::to_string(i));
    for (std::size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(stmt) != SQLITE_DONE)
        Fail("the insert fails: " + fuzz.checker->Message(), insert);
    sqlite3_finalize(stmt);
    for (std::size_t i = 0; i < names.written.size(); ++i) {
        std::vector<Event> ignored;
        sqlite3_stmt* check = fuzz.checker->Prepare(
            "SELECT " + DoubleQuoted(names.written[i]) + " FROM " + DoubleQuoted(names.table),
            ignored);
        if (sqlite3_step(check) != SQLITE_ROW ||
            values[i] != reinterpret_cast<const char*>(sqlite3_column_text(check, 0)))
            Fail("the value of a parameter lands in another column than its name's", insert);
        sqlite3_finalize(check);
    }

    // The source query: authorised as reads of the key, description and context columns only.
    const std::string query = database::BuildSourceQuery({child, parent, desc, ctx}, table);
    CheckSelect(fuzz, query, names, aliases,
                std::vector<std::string>(values.begin(), values.begin() + aliases.size()));

    fuzz.checker->Exec("DROP TABLE " + DoubleQuoted(names.table));
    return 0;
}
