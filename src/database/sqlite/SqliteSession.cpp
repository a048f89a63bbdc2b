#include "database/sqlite/SqliteSession.h"

#include <algorithm>
#include <filesystem>

#include "database/LockWaitText.h"
#include "platform/Error.h"
#include "platform/TextConversions.h"

namespace levelizer::database::sqlite {

void ThrowSqliteError(const std::string& what, std::string_view message) {
    throw Error(Error::kDatabase, what + ": " + std::string(message));
}

SqliteSession::~SqliteSession() {
    try {
        Close();
    } catch (...) {
        // Nothing can be reported from here; closing rolled back what could not be committed.
    }
}

sqlite3* SqliteSession::Db() const {
    if (!db_) throw Error(Error::kDatabase, "the SQLite database connection is closed");
    return db_;
}

void SqliteSession::Exec(const char* sql, const std::string& what) {
    char* message = nullptr;
    const int rc = sqlite3_exec(Db(), sql, nullptr, nullptr, &message);
    AfterCall();
    if (rc != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        ThrowSqliteError(what, Reason(text));
    }
}

namespace {

// The folder that holds the file, as a whole path in UTF-8 (the file's name is UTF-8 on every
// platform, which a narrow path would read in Windows' code page).
std::string FolderOf(const std::string& file) {
    std::error_code unknown;
    const std::filesystem::path named(std::u8string(file.begin(), file.end()));
    std::filesystem::path whole = std::filesystem::absolute(named, unknown);
    if (unknown) whole = named;
    const std::u8string folder = whole.parent_path().u8string();
    return folder.empty() ? "." : std::string(folder.begin(), folder.end());
}

}  // namespace

std::string SqliteSession::Reason(std::string_view message) const {
    if (!db_) return std::string(message);
    const int code = sqlite3_extended_errcode(db_);
    const std::string& file = busyWait_->File();
    if ((code & 0xff) == SQLITE_BUSY) return LockWaitFailure(busyWait_->Wait(), message);
    if (code == SQLITE_READONLY_DIRECTORY) {
        return "the folder " + Quoted(FolderOf(file)) + " of the SQLite database file " +
               Quoted(file) +
               " is read-only for this account, so it cannot hold the journal that SQLite keeps "
               "beside the file while it is written. Give the account write access to the "
               "folder, or put the file in a folder it may write: " +
               std::string(message);
    }
    if ((code & 0xff) == SQLITE_READONLY)
        return "the SQLite database file " + Quoted(file) +
               " is read-only for this account. Give the account write access to the file, or "
               "run on a copy it may write: " +
               std::string(message);
    return std::string(message);
}

void SqliteSession::BeforeWrite() {
    if (batchOpen_) return;
    Exec("BEGIN", "cannot begin a write transaction");
    batchOpen_ = true;
    rowsInBatch_ = 0;
}

void SqliteSession::AfterWrite() {
    if (++rowsInBatch_ < batchSize_) return;
    CommitBatch();
    batchSize_ = std::min(2 * batchSize_, kLargestBatch);
}

std::string SqliteSession::AfterFailedWrite(const std::string& what, const std::string& message) {
    std::string text = what + ": " + message;
    if (!batchOpen_) return text;
    if (sqlite3_get_autocommit(db_)) {
        // Some failures (a full disk, an I/O error) make SQLite roll back the whole
        // transaction; those rows cannot be brought back, and the caller must know.
        batchOpen_ = false;
        rowsInBatch_ = 0;
        return text + " (SQLite rolled back the rows written since the last commit)";
    }
    try {
        CommitBatch();
    } catch (const Error& commitError) {
        text += "; then " + commitError.Text();
    }
    return text;
}

void SqliteSession::CommitBatch() {
    if (!batchOpen_) return;
    if (sqlite3_get_autocommit(db_)) {  // rolled back by SQLite meanwhile: nothing to commit
        batchOpen_ = false;
        return;
    }
    // A COMMIT that fails (another process holds the file past the busy timeout) leaves the
    // transaction open, so that a later commit can still keep the rows.
    Exec("COMMIT", "cannot commit the rows written");
    batchOpen_ = false;
    rowsInBatch_ = 0;
}

void SqliteSession::Close() {
    if (!db_) return;
    std::string failure;
    try {
        CommitBatch();
    } catch (const Error& error) {
        failure = error.Text() + " (they were rolled back when the file was closed)";
    }
    // close_v2 leaves the handle to be freed with its last statement, so readers and commands
    // that are still alive can finalize theirs safely later.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    batchOpen_ = false;
    if (!failure.empty()) throw Error(Error::kDatabase, failure);
}

}  // namespace levelizer::database::sqlite
