#pragma once

// A throw-away SQLite database file for tests: a fresh temporary folder holding one database
// file made from the given statements; the folder goes when the fixture does. Header-only, so
// that the tests of every layer can use it ("database/TempSqliteDb.h").
//
//   levelizer::testing::TempSqliteDb db({
//       "CREATE TABLE Src (Code VARCHAR(30), ParentCode VARCHAR(30))",
//       "INSERT INTO Src VALUES ('A', NULL)",
//   });
//   auto cn = db.Connect();                       // an open facade connection (trusted login)
//   EXPECT_EQ(db.QueryText("SELECT count(*) FROM Src"), "1");

#include <sqlite3.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "database/Connection.h"
#include "portable/TestFolder.h"

namespace levelizer::testing {

class TempSqliteDb {
public:
    using Row = std::vector<std::optional<std::string>>;

    // Creates the folder and the database file `fileName` in it, then runs `statements`.
    explicit TempSqliteDb(std::initializer_list<std::string_view> statements = {},
                          std::string_view fileName = "test.db") {
        folder_ = MakeTemporaryFolder("levelizer");
        file_ = folder_ / fileName;
        Session session(file_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        for (std::string_view sql : statements) session.Exec(sql);
    }
    ~TempSqliteDb() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TempSqliteDb(const TempSqliteDb&) = delete;
    TempSqliteDb& operator=(const TempSqliteDb&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    const std::filesystem::path& File() const { return file_; }
    std::string Path() const { return Utf8Path(file_); }

    // Runs statements on a short connection of its own (not through the facade).
    void Exec(std::string_view sql) const { Session(file_, SQLITE_OPEN_READWRITE).Exec(sql); }

    // Every row of a query, each value as text or nullopt for null.
    std::vector<Row> Query(std::string_view sql) const {
        return Session(file_, SQLITE_OPEN_READWRITE).Query(sql);
    }
    // The first value of the first row ("" when there is no row or it is null).
    std::string QueryText(std::string_view sql) const {
        const auto rows = Query(sql);
        if (rows.empty() || rows[0].empty() || !rows[0][0]) return "";
        return *rows[0][0];
    }

    // A facade connection opened on the file with the trusted login, as a run opens it.
    std::unique_ptr<database::Connection> Connect(int timeoutSeconds = 20) const {
        auto connection = std::make_unique<database::Connection>();
        database::ConnectionSettings settings;
        settings.server = "sqlite";
        settings.database = Path();
        settings.loginSeconds = timeoutSeconds;
        // The timeout is also how long the connection waits for another's lock.
        database::WaitSettings waits;
        waits.limits.lock = std::chrono::seconds(timeoutSeconds);
        connection->Open(settings, waits);
        return connection;
    }

private:
    // A plain sqlite3 connection for setting up and checking; throws std::runtime_error.
    class Session {
    public:
        Session(const std::filesystem::path& file, int flags) {
            if (sqlite3_open_v2(Utf8Path(file).c_str(), &db_, flags, nullptr) != SQLITE_OK)
                Fail("open");
            sqlite3_busy_timeout(db_, 20000);
        }
        ~Session() { sqlite3_close_v2(db_); }
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

        void Exec(std::string_view sql) {
            const std::string text(sql);
            if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(text);
        }
        std::vector<Row> Query(std::string_view sql) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
                SQLITE_OK)
                Fail(std::string(sql));
            std::vector<Row> rows;
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                Row row;
                for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                    const auto* text = sqlite3_column_text(stmt, i);
                    if (sqlite3_column_type(stmt, i) == SQLITE_NULL)
                        row.emplace_back(std::nullopt);
                    else if (!text)
                        row.emplace_back(std::string());
                    else
                        row.emplace_back(std::string(reinterpret_cast<const char*>(text),
                                                     sqlite3_column_bytes(stmt, i)));
                }
                rows.push_back(std::move(row));
            }
            sqlite3_finalize(stmt);
            if (rc != SQLITE_DONE) Fail(std::string(sql));
            return rows;
        }

    private:
        [[noreturn]] void Fail(const std::string& what) {
            throw std::runtime_error("test database: " + what + ": " +
                                     (db_ ? sqlite3_errmsg(db_) : "out of memory"));
        }
        sqlite3* db_ = nullptr;
    };

    std::filesystem::path folder_;
    std::filesystem::path file_;
};

}  // namespace levelizer::testing
