// The storage under the record collection: the text arena and the hash index.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "records/HashIndex.h"
#include "records/TextArena.h"

namespace levelizer {
namespace {

TEST(TextArena, KeepsEveryTextWhereItWasStored) {
    TextArena arena;
    std::vector<std::string> texts;
    std::vector<std::string_view> stored;
    // Small texts fill blocks; texts of every size up to a few blocks' worth get blocks of
    // their own or the rest of one.
    for (std::size_t size : {0u, 1u, 7u, 100u, 70000u, 200000u, 3u, 2000000u, 5u}) {
        for (int i = 0; i < 300; ++i) {
            texts.push_back(std::string(size, static_cast<char>('a' + i % 26)));
            stored.push_back(arena.Store(texts.back()));
        }
    }
    for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(stored[i], texts[i]) << i;
    EXPECT_TRUE(arena.Store("").empty());
}

TEST(HashText, EqualTextsHashAlikeAndEveryByteCounts) {
    EXPECT_EQ(HashText("Account N0000001"), HashText(std::string("Account N0000001")));
    const std::string base = "abcdefghijklmnopq";
    for (std::size_t length = 0; length <= base.size(); ++length) {
        const std::string text = base.substr(0, length);
        for (std::size_t at = 0; at < length; ++at) {
            std::string changed = text;
            changed[at] ^= 1;
            EXPECT_NE(HashText(text), HashText(changed)) << length << " " << at;
        }
        // A zero byte added at the end is still a different text.
        EXPECT_NE(HashText(text), HashText(text + std::string(1, '\0'))) << length;
    }
}

// Entries whose hashes all fall on few slots, so that probe runs are long, run into each
// other and wrap around the end of the slots, growing the index on the way: every entry stays
// findable.
TEST(HashIndex, CollidingRunsThatWrapKeepEveryEntryFindable) {
    HashIndex index;
    std::map<std::uint32_t, std::uint32_t> hashOf;  // id -> hash
    const std::uint32_t hashes[] = {0, 0, 1, 0, 15, 15, 14, 0x10000000u, 2, 15, 1, 0};
    std::uint32_t id = 0;
    for (int round = 0; round < 6; ++round)
        for (const std::uint32_t hash : hashes) {
            index.Add(hash, id);
            hashOf[id++] = hash;
            for (const auto& [entry, entryHash] : hashOf)
                ASSERT_EQ(
                    index.Find(entryHash,
                               [&, entry = entry](std::uint32_t other) { return other == entry; }),
                    entry)
                    << "after adding " << id - 1;
        }
    EXPECT_EQ(index.Size(), hashOf.size());
}

TEST(HashIndex, FindsTheEntryThatMatchesAmongEqualHashes) {
    HashIndex index;
    EXPECT_EQ(index.Find(7, [](std::uint32_t) { return true; }), HashIndex::kAbsent);
    for (std::uint32_t id = 0; id < 50; ++id) index.Add(7, id);
    for (std::uint32_t id = 0; id < 50; ++id)
        EXPECT_EQ(index.Find(7, [&](std::uint32_t other) { return other == id; }), id);
    EXPECT_EQ(index.Find(7, [](std::uint32_t other) { return other == 99; }), HashIndex::kAbsent);
    EXPECT_EQ(index.Find(8, [](std::uint32_t) { return true; }), HashIndex::kAbsent);
}

}  // namespace
}  // namespace levelizer
