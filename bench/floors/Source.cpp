/*
 * Builds the source SELECT and loads its rows into memory. SourceQuery fixes the column order, and
 * ReadSource reads by those positions, so the two must change together. ParentFiller supplies the
 * text that ReadSource turns into an empty parent. The key index is built in a second pass, once
 * the records stand in their final order.
 */
#include "floors/Source.h"

#include <stdexcept>

namespace levelizer::bench {

std::string SourceQuery(const Layout& layout) {
    if (layout.twoPart) throw std::runtime_error("the floors measure single-part keys");
    std::string sql = "SELECT RTRIM(" + QuoteName(layout.child) + ") AS Child1, RTRIM(" +
                      QuoteName(layout.parent) + ") AS Parent1";
    if (layout.descriptions) sql += " ," + QuoteName(layout.description) + " AS AccDesc";
    if (layout.contexts) sql += " , RTRIM(" + QuoteName(layout.context) + ") AS Context";
    return sql + " FROM " + QuoteName(layout.inputTable);
}

std::string ParentFiller(const Database& db, const Layout& layout) {
    Statement probe(db,
                    "SELECT " + QuoteName(layout.parent) + " FROM " + QuoteName(layout.inputTable));
    // The declared type is known once the statement is prepared, so no row is read and an empty
    // table works too.
    const int length = DeclaredLength(sqlite3_column_decltype(probe.get(), 0));
    return std::string(static_cast<std::size_t>(length), '_');
}

Source ReadSource(const Database& db, const Layout& layout) {
    Source source;
    source.contexts = layout.contexts;
    // The context follows the description, so it moves from column 2 to 3 when there is one.
    const int contextColumn = layout.descriptions ? 3 : 2;
    source.filler = ParentFiller(db, layout);
    Statement query(db, SourceQuery(layout));
    while (query.step()) {
        if (query.isNull(0)) throw std::runtime_error("a child key is null");
        std::string child(query.text(0));
        std::string parent(query.text(1));  // null reads as empty
        if (parent == source.filler) parent.clear();
        std::string description = layout.descriptions ? std::string(query.text(2)) : "";
        std::string context = layout.contexts ? std::string(query.text(contextColumn)) : "";
        // Done before the record test below, so a row that is its own parent still adds its key.
        source.parents.insert(source.lookupKey(context, parent));
        if (child != parent) {
            source.members.push_back(
                {std::move(child), std::move(description), std::move(context)});
            source.parentKeys.push_back(parent);
        }
    }
    source.recordCount = source.members.size();
    source.recordOfKey.reserve(source.recordCount);
    for (std::size_t i = 0; i < source.recordCount; ++i) {
        const Member& member = source.members[i];
        // The lookup key holds the context, so one key may stand in two contexts but not twice in
        // one.
        if (!source.recordOfKey
                 .emplace(source.lookupKey(member.context, member.key),
                          static_cast<std::int32_t>(i))
                 .second) {
            throw std::runtime_error("the key '" + source.members[i].key + "' stands twice");
        }
    }
    return source;
}

}  // namespace levelizer::bench
