/*
 * Times the separate costs of building a balanced table: reading the source, inserting finished
 * rows, inserting them from one flat buffer, and letting SQLite compute them in a single
 * statement. The writing measurements empty the output table first and prepare their data before
 * the clock starts, so that this work is not counted. Where the timed part stands in braces, it
 * includes finalizing the statement, whose destructor runs before Since() is called.
 * CompareOutputs tells whether two databases hold the same output rows.
 */
#include "floors/Measure.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "common/Sqlite.h"
#include "floors/Balance.h"
#include "floors/Cte.h"
#include "floors/Source.h"

namespace levelizer::bench {

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The table name goes into the SQL unchanged, so callers pass it already quoted, some with a
// schema prefix such as main. COUNT(*) yields one row even for an empty table, hence the single
// step.
std::int64_t CountRows(const Database& db, const std::string& table) {
    Statement count(db, "SELECT COUNT(*) FROM " + table);
    count.step();
    return sqlite3_column_int64(count.get(), 0);
}

// An empty text counts as blank too, since the search finds nothing in it.
bool IsBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// The one prepared INSERT of the output table, one marker per column, as the program writes it.
std::string InsertStatement(const Layout& layout) {
    const auto columns = OutputColumns(layout);
    std::string sql = "INSERT INTO " + QuoteName(layout.outputTable) + " (";
    for (std::size_t i = 0; i < columns.size(); ++i)
        sql += (i ? ", " : "") + QuoteName(columns[i].name);
    sql += ") VALUES (";
    for (std::size_t i = 0; i < columns.size(); ++i) sql += i ? ",?" : "?";
    sql += ")";
    return sql;
}

}  // namespace

Measurement MeasureRead(const std::string& path, const Layout& layout) {
    Measurement result;
    const auto start = Clock::now();
    {
        Database db(path, SQLITE_OPEN_READONLY);
        Statement query(db, SourceQuery(layout));
        const int columns = sqlite3_column_count(query.get());
        while (query.step()) {
            // Asking for the text makes SQLite deliver every column, so the time covers the values
            // and not just the movement from row to row. A null adds 0 bytes.
            for (int c = 0; c < columns; ++c)
                result.bytes += static_cast<std::int64_t>(query.text(c).size());
            ++result.rows;
        }
    }
    result.seconds = Since(start);
    return result;
}

Measurement MeasureWrite(const std::string& path, const Layout& layout, bool includeParents,
                         long long commitEvery) {
    Database db(path, SQLITE_OPEN_READWRITE);
    const std::string output = QuoteName(layout.outputTable);
    if (CountRows(db, output) != 0) db.exec("DELETE FROM " + output);
    Source source = ReadSource(db, layout);
    const BalancedRows rows = Balance(source, layout.levels, includeParents);
    const std::string sql = InsertStatement(layout);
    static const std::string kMarkers[] = {" ", "?"};
    // The explicit reference return type matters: with a deduced one the lambda would return a
    // temporary string, and bindStatic would keep a pointer to it after its end.
    auto markerText = [](char m) -> const std::string& { return kMarkers[m == '?' ? 1 : 0]; };

    Measurement result;
    const auto start = Clock::now();
    {
        Statement insert(db, sql);
        db.exec("BEGIN");
        const int levels = layout.levels;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const Member& record = source.members[rows.record[row]];
            const std::string& parent = source.parentKeys[rows.record[row]];
            const std::int32_t* member = &rows.member[row * levels];
            const char* marker = &rows.marker[row * levels];
            int index = 1;
            insert.bindStatic(index++, record.key);
            insert.bindStatic(index++, IsBlank(parent) ? source.filler : parent);
            if (layout.descriptions) insert.bindStatic(index++, record.description);
            if (layout.contexts) insert.bindStatic(index++, record.context);
            // The bind order must match OutputColumns. With 4 levels the loop binds the groups of
            // levels 1 to 3, and level 4 adds only its marker after the loop.
            for (int n = 0; n + 1 < levels; ++n) {
                const Member& onLevel = source.members[member[n]];
                insert.bindStatic(index++, onLevel.key);
                if (layout.descriptions) insert.bindStatic(index++, onLevel.description);
                insert.bindStatic(index++, markerText(marker[n]));
            }
            insert.bindStatic(index, markerText(marker[levels - 1]));
            insert.step();
            // SQLite accepts new bindings only after a stepped statement has been reset.
            insert.reset();
            // With commitEvery at 0 or less, all rows go into one transaction. If the last row
            // completes a batch, the COMMIT after the loop just closes an empty transaction.
            if (commitEvery > 0 && (row + 1) % static_cast<std::size_t>(commitEvery) == 0) {
                db.exec("COMMIT");
                db.exec("BEGIN");
            }
        }
        db.exec("COMMIT");
    }
    result.seconds = Since(start);
    result.rows = static_cast<std::int64_t>(rows.size());
    return result;
}

Measurement MeasureLimit(const std::string& path, const Layout& layout, bool includeParents,
                         bool journalOff, bool programBatches) {
    Database db(path, SQLITE_OPEN_READWRITE);
    const std::string output = QuoteName(layout.outputTable);
    if (CountRows(db, output) != 0) db.exec("DELETE FROM " + output);
    // SQLite does not change these two settings inside a transaction, so they come before any
    // BEGIN. Without a rollback journal and disk syncs, a run that is cut short can leave the
    // database file damaged.
    if (journalOff) {
        db.exec("PRAGMA journal_mode=OFF");
        db.exec("PRAGMA synchronous=OFF");
    }
    Source source = ReadSource(db, layout);
    const BalancedRows rows = Balance(source, layout.levels, includeParents);
    const std::string sql = InsertStatement(layout);

    // Every value of every row, back to back, and where each ends.
    std::vector<char> bytes;
    std::vector<std::uint32_t> ends;
    const int levels = layout.levels;
    // The ends are offsets and not pointers, because bytes may move in memory while it grows.
    // Putting AB, an empty text and x gives the ends 2, 2 and 3; a value runs from the previous
    // end to its own.
    auto put = [&](std::string_view value) {
        bytes.insert(bytes.end(), value.begin(), value.end());
        ends.push_back(static_cast<std::uint32_t>(bytes.size()));
    };
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const Member& record = source.members[rows.record[row]];
        const std::string& parent = source.parentKeys[rows.record[row]];
        const std::int32_t* member = &rows.member[row * levels];
        const char* marker = &rows.marker[row * levels];
        put(record.key);
        put(IsBlank(parent) ? source.filler : parent);
        if (layout.descriptions) put(record.description);
        if (layout.contexts) put(record.context);
        for (int n = 0; n + 1 < levels; ++n) {
            const Member& onLevel = source.members[member[n]];
            put(onLevel.key);
            if (layout.descriptions) put(onLevel.description);
            put(std::string_view(&marker[n], 1));
        }
        put(std::string_view(&marker[levels - 1], 1));
    }
    // Checked before any offset is used: beyond this size the 32-bit casts in put() would have
    // wrapped.
    if (bytes.size() > 0xFFFFFFFFu) throw std::runtime_error("the rows exceed 4 GiB");

    Measurement result;
    const auto start = Clock::now();
    {
        Statement insert(db, sql);
        sqlite3_stmt* statement = insert.get();
        const int count = sqlite3_bind_parameter_count(statement);
        db.exec("BEGIN");
        // value and from run on across the rows, so put() must have stored exactly count values
        // for each row; one more or less would shift all later values into wrong columns.
        std::size_t value = 0;
        std::uint32_t from = 0;
        constexpr std::size_t kFirstBatch = 5000, kLargestBatch = 16 * kFirstBatch;
        std::size_t batch = kFirstBatch, inBatch = 0;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            for (int c = 1; c <= count; ++c, ++value) {
                const std::uint32_t end = ends[value];
                sqlite3_bind_text(statement, c, bytes.data() + from, static_cast<int>(end - from),
                                  SQLITE_STATIC);
                from = end;
            }
            insert.step();
            insert.reset();
            if (programBatches && ++inBatch == batch) {
                db.exec("COMMIT");
                db.exec("BEGIN");
                inBatch = 0;
                // The batches grow from 5000 to 10000, 20000, 40000 and 80000 rows, then stay at
                // 80000.
                batch = std::min(2 * batch, kLargestBatch);
            }
        }
        db.exec("COMMIT");
    }
    result.seconds = Since(start);
    result.rows = static_cast<std::int64_t>(rows.size());
    return result;
}

Measurement MeasureCte(const std::string& path, const Layout& layout, bool includeParents) {
    Database db(path, SQLITE_OPEN_READWRITE);
    const std::string output = QuoteName(layout.outputTable);
    if (CountRows(db, output) != 0) db.exec("DELETE FROM " + output);
    // CteInsertSql throws for two-part keys and for contexts, so only layouts without either get
    // past this line.
    const std::string sql = CteInsertSql(layout, ParentFiller(db, layout), includeParents);
    Measurement result;
    const auto start = Clock::now();
    // No transaction is open here, so the INSERT commits by itself and the time includes that
    // commit.
    db.exec(sql);
    result.seconds = Since(start);
    result.rows = sqlite3_changes64(db.get());
    return result;
}

bool CompareOutputs(const std::string& path, const std::string& otherPath, const Layout& layout) {
    Database db(path, SQLITE_OPEN_READONLY);
    db.exec("ATTACH DATABASE " + QuoteText(otherPath) + " AS other");
    const std::string mine = "main." + QuoteName(layout.outputTable);
    const std::string theirs = "other." + QuoteName(layout.outputTable);
    const std::int64_t myRows = CountRows(db, mine), theirRows = CountRows(db, theirs);
    bool same = myRows == theirRows;
    if (!same)
        std::cout << "rows: " << myRows << " in " << path << ", " << theirRows << " in "
                  << otherPath << "\n";
    // Called in both directions, since EXCEPT finds only the rows that the second table lacks. It
    // compares distinct rows, so differing numbers of duplicates can show only through the row
    // counts above.
    auto report = [&](const std::string& from, const std::string& minus, const std::string& where) {
        Statement diff(db, "SELECT * FROM " + from + " EXCEPT SELECT * FROM " + minus);
        int shown = 0;
        while (diff.step()) {
            same = false;
            // Five differing rows are printed in full; a sixth only prints the dots and ends the
            // listing.
            if (shown++ == 5) {
                std::cout << "  ...\n";
                break;
            }
            std::cout << "only in " << where << ":";
            for (int c = 0; c < sqlite3_column_count(diff.get()); ++c) {
                std::cout << " [" << diff.text(c) << "]";
            }
            std::cout << "\n";
        }
    };
    report(mine, theirs, path);
    report(theirs, mine, otherPath);
    if (same) std::cout << "same " << myRows << " rows\n";
    return same;
}

}  // namespace levelizer::bench
