#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace levelizer::bench {

// Thin owners of the two SQLite handles the benchmark tools use. Failures become
// std::runtime_error with SQLite's own text, so a tool stops with a readable message.

class Database {
public:
    Database(const std::string& path, int flags);
    ~Database() { sqlite3_close_v2(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* get() const { return db_; }
    void exec(const std::string& sql);
    [[noreturn]] void fail(std::string_view what) const;

private:
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement(const Database& db, const std::string& sql);
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    // True while a row is available; false once the statement is done.
    bool step();
    void reset() { sqlite3_reset(stmt_); }
    // The column's text, empty for null.
    std::string_view text(int column) const;
    bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    // Binds a value that outlives the next step (no copy is taken).
    void bindStatic(int index, std::string_view value);

private:
    const Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// A name written as an SQL identifier in double quotes, inner quotes doubled.
std::string QuoteName(std::string_view name);
// A text written as an SQL string literal, inner apostrophes doubled.
std::string QuoteText(std::string_view text);

// The length in a declared column type such as CHAR(12) or VARCHAR(60); 0 without one.
int DeclaredLength(const char* declaredType);

}  // namespace levelizer::bench
