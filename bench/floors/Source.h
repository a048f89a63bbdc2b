#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/Layout.h"
#include "common/Sqlite.h"

namespace levelizer::bench {

// The SELECT levelizer runs on a SQLite source for this layout (its bracketed names become
// double-quoted ones on the way to SQLite), so that the read floor reads exactly what the
// program reads.
std::string SourceQuery(const Layout& layout);

// The underscore filler: as many "_" as the declared length of the parent key column.
std::string ParentFiller(const Database& db, const Layout& layout);

// A key that can stand on a level: a record, or a parent key that is no record's child.
struct Member {
    std::string key;
    std::string description;
    std::string context;  // records only, with a context column
};

// The source read into memory the way levelizer reads it (single-part keys, perhaps a context):
// records are the rows whose child key differs from the parent key. Keys are looked up by
// lookup key: with a context the context, a carriage return and a line feed, and the key.
struct Source {
    // The records first, in row order; then keys of no record. A deque, so that appending keeps
    // the keys that recordOfKey points into where they are.
    std::deque<Member> members;
    std::vector<std::string> parentKeys;  // per record; empty for a record without parent
    std::size_t recordCount = 0;
    std::unordered_map<std::string, std::int32_t> recordOfKey;  // by lookup key
    bool contexts = false;
    std::string lookupKey(const std::string& context, std::string_view key) const {
        return contexts ? context + "\r\n" + std::string(key) : std::string(key);
    }
    std::unordered_set<std::string> parents;  // every row's parent key, also the empty one
    std::string filler;
};

Source ReadSource(const Database& db, const Layout& layout);

}  // namespace levelizer::bench
