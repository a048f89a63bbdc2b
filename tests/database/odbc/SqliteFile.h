/*
 * Keeps one SQLite database in a fresh temporary folder, filled by the constructor's statements
 * and deleted with the object. Exec and Rows each open a connection of their own and close it
 * before they return or throw, so nothing stays open here between calls while a driver works on
 * the file at Path(). A statement that SQLite cannot prepare or run ends in a std::runtime_error,
 * which makes a broken test setup show at once.
 */
#pragma once

// A SQLite database file in a temporary folder, made and checked with the SQLite C API, so that
// what the ODBC path reads and writes is seen by a second, independent client.

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>
#include "portable/TestFolder.h"

namespace levelizer::testing {

class SqliteFile {
public:
    using Row = std::vector<std::optional<std::string>>;

    explicit SqliteFile(std::initializer_list<std::string_view> statements,
                        std::string_view fileName = "test.db") {
        folder_ = MakeTemporaryFolder("levelizer-odbcdb");
        path_ = folder_ / fileName;
        for (std::string_view sql : statements) Exec(sql);
    }
    ~SqliteFile() {
        // The error_code overload reports a failed removal here instead of throwing out of a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // A copy would share the folder, and the first of the two to be destroyed would delete it
    // under the other.
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    void Exec(std::string_view sql) const {
        Db db(path_);
        char* message = nullptr;
        if (sqlite3_exec(db.handle, std::string(sql).c_str(), nullptr, nullptr, &message) !=
            SQLITE_OK) {
            std::string text = message ? message : "unknown error";
            // SQLite allocated the message, so it is copied into text and freed before the throw
            // leaves the function.
            sqlite3_free(message);
            throw std::runtime_error("sqlite3: " + text + " in " + std::string(sql));
        }
    }

    // Every row of a query, each value as text or nullopt for NULL.
    std::vector<Row> Rows(std::string_view sql) const {
        Db db(path_);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db.handle, std::string(sql).c_str(), -1, &stmt, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error("sqlite3: " + std::string(sqlite3_errmsg(db.handle)));
        std::vector<Row> rows;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            Row row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const auto* text = sqlite3_column_text(stmt, i);
                // SQLite owns this text only until the next step or finalize, hence the copy; a
                // null pointer stands for SQL NULL, while an empty string stays an empty string.
                row.push_back(text ? std::optional<std::string>(reinterpret_cast<const char*>(text))
                                   : std::nullopt);
            }
            rows.push_back(std::move(row));
        }
        // This has to come before db closes, since sqlite3_close refuses a connection that still
        // has a statement.
        sqlite3_finalize(stmt);
        return rows;
    }

private:
    struct Db {
        explicit Db(const std::filesystem::path& path) {
            if (sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                nullptr) != SQLITE_OK)
                throw std::runtime_error("sqlite3: cannot open " + path.string());
        }
        ~Db() { sqlite3_close(handle); }
        sqlite3* handle = nullptr;
    };

    std::filesystem::path folder_;
    std::filesystem::path path_;
};

}  // namespace levelizer::testing
