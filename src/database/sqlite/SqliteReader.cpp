#include "database/sqlite/SqliteReader.h"

#include "database/BracketNames.h"
#include "database/DataType.h"
#include "database/DeclaredType.h"
#include "database/WrappedColumns.h"
#include "platform/Error.h"

namespace levelizer::database::sqlite {

namespace {

std::string RefusedText(const std::string& statement) {
    return "the SQLite database refused the statement \"" + statement + "\"";
}

}  // namespace

SqliteReader::SqliteReader(std::shared_ptr<SqliteSession> session, const std::string& statement)
    : session_(std::move(session)),
      sqliteText_(TranslateBracketNames(statement)),
      // Named as SQLite got it, with its names in SQLite's own quotes.
      statement_(*session_, sqliteText_, RefusedText(sqliteText_)) {
    TypeColumns();
}

void SqliteReader::TypeColumns() {
    sqlite3_stmt* stmt = statement_.get();
    const int count = sqlite3_column_count(stmt);
    columns_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ColumnInfo& column = columns_[static_cast<std::size_t>(i)];
        const char* name = sqlite3_column_name(stmt, i);
        column.name = name ? name : "";
        if (const char* declared = sqlite3_column_decltype(stmt, i)) {
            const FieldType type = FieldTypeFromDeclaration(declared);
            column.type = type.type;
            column.definedSize = type.definedSize;
        } else {
            undeclared_.push_back(static_cast<std::size_t>(i));
        }
    }
    if (undeclared_.empty()) return;

    // Columns wrapped in a trimming function: their declared type, read from a probe that
    // has the bare columns (see UnwrapColumnFunctions). The probe is only prepared, never run.
    const auto probeText = UnwrapColumnFunctions(sqliteText_, columns_.size());
    if (!probeText) return;
    try {
        StatementHandle probe(*session_, *probeText, "probe");
        if (sqlite3_column_count(probe.get()) != count) return;
        std::vector<std::size_t> still;
        for (std::size_t i : undeclared_) {
            const char* declared = sqlite3_column_decltype(probe.get(), static_cast<int>(i));
            if (!declared) {
                still.push_back(i);
                continue;
            }
            const FieldType type = FieldTypeFromDeclaration(declared);
            columns_[i].type = type.type;
            columns_[i].definedSize = type.definedSize;
        }
        undeclared_ = std::move(still);
    } catch (const Error&) {
        // The probe is only a better guess; without it the first row decides.
    }
}

// An expression without a declared column: typed by the kind of value it holds in the first
// row (text when there is none), with no defined size.
void SqliteReader::TypeUndeclaredFromRow() {
    for (std::size_t i : undeclared_) {
        int type = adLongVarChar;
        if (!done_) {
            switch (sqlite3_column_type(statement_.get(), static_cast<int>(i))) {
                case SQLITE_INTEGER:
                    type = adInteger;
                    break;
                case SQLITE_FLOAT:
                    type = adDouble;
                    break;
                case SQLITE_BLOB:
                    type = adLongVarBinary;
                    break;
                default:
                    break;
            }
        }
        columns_[i].type = type;
        columns_[i].definedSize = 0;
    }
    undeclared_.clear();
}

bool SqliteReader::Fetch() {
    if (done_) return false;  // stepping a finished statement would start it over
    sqlite3* db = session_->Db();
    const int rc = sqlite3_step(statement_.get());
    session_->AfterCall();
    if (rc == SQLITE_ROW) {
        if (!undeclared_.empty()) TypeUndeclaredFromRow();
        return true;
    }
    done_ = true;
    if (!undeclared_.empty()) TypeUndeclaredFromRow();
    if (rc == SQLITE_DONE) return false;
    ThrowSqliteError("reading the rows failed", session_->Reason(sqlite3_errmsg(db)));
}

std::optional<std::string_view> SqliteReader::Value(std::size_t column) const {
    sqlite3_stmt* stmt = statement_.get();
    const int i = static_cast<int>(column);
    if (done_ || column >= columns_.size() || !session_->IsOpen())
        throw Error(Error::kDatabase, "the SQLite reader has no current row");
    if (sqlite3_column_type(stmt, i) == SQLITE_NULL) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    if (!text) {
        // A zero-length value may come without a buffer; only a failed allocation is an error.
        sqlite3* db = session_->Db();
        if (sqlite3_errcode(db) == SQLITE_NOMEM)
            ThrowSqliteError("reading a value failed", sqlite3_errmsg(db));
        return std::string_view();
    }
    return std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
}

}  // namespace levelizer::database::sqlite
