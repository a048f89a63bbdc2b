/*
 * Wraps SQLite calls so that error codes become exceptions, and builds quoted SQL text. A Database
 * runs whole SQL strings, while a Statement is prepared once and then bound, stepped and reset for
 * each use. The Statement keeps a reference to its Database for error reports, so the Database
 * must outlive it.
 */
#include "common/Sqlite.h"

#include <cctype>

namespace levelizer::bench {

Database::Database(const std::string& path, int flags) {
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        fail("cannot open '" + path + "'");
    }
}

void Database::exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is copied before sqlite3_free releases it; without one, the connection's
        // last error is used.
        std::string text = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw std::runtime_error(text + " in: " + sql.substr(0, 200));
    }
}

void Database::fail(std::string_view what) const {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db_));
}

Statement::Statement(const Database& db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
        db.fail("cannot prepare " + sql.substr(0, 200));
    }
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    db_.fail("step failed");
}

std::string_view Statement::text(int column) const {
    // The text is fetched before its length, because the fetch may convert the value and change
    // its byte count. The view lasts only until the statement is stepped, reset or finalized.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!data) return {};
    return {data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

void Statement::bindStatic(int index, std::string_view value) {
    if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_STATIC) != SQLITE_OK) {
        db_.fail("bind failed");
    }
}

std::string QuoteName(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

std::string QuoteText(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

// Reads the digits right after the first parenthesis: CHAR(12) gives 1, then 1 * 10 + 2 = 12, and
// DECIMAL(10,2) gives 10.
int DeclaredLength(const char* declaredType) {
    if (!declaredType) return 0;
    std::string_view type(declaredType);
    const auto open = type.find('(');
    if (open == std::string_view::npos) return 0;
    int length = 0;
    for (std::size_t i = open + 1;
         i < type.size() && std::isdigit(static_cast<unsigned char>(type[i])); ++i) {
        length = length * 10 + (type[i] - '0');
    }
    return length;
}

}  // namespace levelizer::bench
