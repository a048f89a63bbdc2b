#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/ExpectError.h"
#include "records/ChildParents.h"

namespace levelizer {
namespace {

using testing::ExpectError;
using testing::ExpectInternalFault;

// Lists the child texts in iteration order, so one comparison covers the number of entries, their
// order and which ones are left.
std::vector<std::string> Children(const ChildParents& records) {
    std::vector<std::string> children;
    for (const auto& record : records) children.emplace_back(record->Child());
    return children;
}

TEST(ChildParent, StartsEmptyAndStoresExactly) {
    ChildParent record;
    EXPECT_EQ(record.Child(), "");
    EXPECT_EQ(record.Parent(), "");
    EXPECT_EQ(record.Description(), "");
    EXPECT_EQ(record.Context(), "");
    // Blanks at both ends must survive, since the text is stored without trimming.
    record.SetDescription("  Desc with blanks  ");
    EXPECT_EQ(record.Description(), "  Desc with blanks  ");
}

TEST(ChildParent, SettersReplaceOneTextAndKeepTheOthers) {
    ChildParents records;
    auto record = records.Add("Child", "Parent", "Description", "Context", "key");
    // The argument points into the record being changed, so the setter must not destroy the old
    // texts before it has read the new one.
    record->SetChild(record->Parent());  // a view of the record's own text
    record->SetDescription("");
    // The new text is far longer than the one it replaces, and the neighbouring texts must come
    // through intact.
    record->SetContext(std::string(3000, 'c'));
    EXPECT_EQ(record->Child(), "Parent");
    EXPECT_EQ(record->Parent(), "Parent");
    EXPECT_EQ(record->Description(), "");
    EXPECT_EQ(record->Context(), std::string(3000, 'c'));
    // The key stays what it was when the record was added.
    EXPECT_EQ(records.Item("KEY"), record);
    EXPECT_EQ(records.SerialOf(*record), 0);
    // So does a key that is the child key itself, when the child key changes.
    auto own = records.Add("Own", "", "", "", "Own");
    own->SetChild("Renamed");
    EXPECT_EQ(records.Item("own"), own);
    // Find takes the hash along with the key and answers -1 when there is no match. The new child
    // text must not have become a key.
    EXPECT_EQ(records.Find("Renamed", records.HashOfKey("Renamed")), -1);
    own->SetDescription("again");
    EXPECT_EQ(records.Item("OWN"), own);

    // Copying the record itself gives separate texts, unlike copying the shared pointer, so the
    // original keeps its parent.
    ChildParent copy = *record;
    copy.SetParent("changed");
    EXPECT_EQ(record->Parent(), "Parent");
    EXPECT_EQ(copy.Child(), "Parent");
    EXPECT_EQ(copy.Parent(), "changed");
    copy = ChildParent();
    EXPECT_EQ(copy.Child(), "");
    EXPECT_EQ(copy.Context(), "");
}

// Ten thousand records are added so that the held one is just one among many when the collection
// is destroyed; its texts must stay readable through the pointer alone.
TEST(ChildParents, RecordsOutliveTheCollectionWhileHeld) {
    std::shared_ptr<ChildParent> held;
    {
        ChildParents records;
        for (int i = 0; i < 10000; ++i)
            records.Add("C" + std::to_string(i), "P", "D", "", "k" + std::to_string(i));
        held = records.Item("K4321");
    }
    EXPECT_EQ(held->Child(), "C4321");
    EXPECT_EQ(held->Parent(), "P");
}

TEST(ChildParents, SerialsNumberTheRecordsInTheOrderTheyWereAdded) {
    ChildParents records;
    records.Add("A", "", "", "", "a");
    auto b = records.Add("B", "", "", "");
    records.Add("C", "", "", "", "c");
    EXPECT_EQ(records.Serials(), 3);
    EXPECT_EQ(records.SerialOf(*b), 1);
    EXPECT_EQ(records.SerialOf(*records.Item("c")), 2);
    EXPECT_EQ(records.BySerial(0).Child(), "A");
    EXPECT_EQ(records.ItemBySerial(1), b);

    ChildParents other;
    auto foreign = other.Add("B", "", "", "");
    ExpectError(Error::kInvalidArgument, [&] { records.SerialOf(*foreign); });
    ChildParent alone;
    ExpectError(Error::kInvalidArgument, [&] { records.SerialOf(alone); });
}

TEST(ChildParents, AddStoresFieldsInOrderAndSharesTheRecord) {
    ChildParents records;
    EXPECT_EQ(records.Count(), 0);
    EXPECT_EQ(records.begin(), records.end());

    auto added = records.Add("C", "P", "D", "X", "key");
    EXPECT_EQ(added->Child(), "C");
    EXPECT_EQ(added->Parent(), "P");
    EXPECT_EQ(added->Description(), "D");
    EXPECT_EQ(added->Context(), "X");
    // Key, position and iterator must lead to the very same object, not to an equal copy; the
    // shared change below depends on it.
    EXPECT_EQ(records.Item("key"), added);
    EXPECT_EQ(records.Item(1), added);
    EXPECT_EQ(*records.begin(), added);

    // A change through one holder is seen by every other.
    records.Item("KEY")->SetDescription("changed");
    EXPECT_EQ((*records.begin())->Description(), "changed");
    EXPECT_EQ(added->Description(), "changed");
}

TEST(ChildParents, EntryWithoutKeyIsFoundByPositionNeverByKey) {
    ChildParents records;
    records.Add("A", "", "", "", "a");
    auto keyless = records.Add("B", "", "", "");
    EXPECT_EQ(records.Count(), 2);
    EXPECT_EQ(records.Item(2), keyless);
    EXPECT_EQ(Children(records), (std::vector<std::string>{"A", "B"}));
    // An empty key means no key. Looking it up is refused even though an entry without a key
    // exists, and this is also why several such entries never clash as duplicates.
    ExpectError(Error::kInvalidArgument, [&] { records.Item(""); });
    // Any number of entries may go without a key.
    records.Add("C", "", "", "");
    EXPECT_EQ(records.Count(), 3);
}

// A run lets go of the key index once its parents are linked: the records stay whole and
// reachable by position and serial, and any use of a key after that is the program's fault,
// never a silent miss.
TEST(ChildParents, ReleasedKeysLeaveTheRecordsAndRefuseEveryUseOfAKey) {
    ChildParents records;
    records.Add("A", "", "", "", "a");
    const auto b = records.Add("B", "A", "", "", "b");
    records.ReleaseKeys();
    EXPECT_TRUE(records.KeysReleased());
    EXPECT_EQ(records.Count(), 2);
    EXPECT_EQ(records.Item(2), b);
    EXPECT_EQ(records.SerialOf(*b), 1);
    EXPECT_EQ(Children(records), (std::vector<std::string>{"A", "B"}));
    const std::function<void()> uses[] = {
        [&] { records.Item("a"); },
        [&] { records.Find("b", records.HashOfKey("b")); },
        [&] { records.FindIf(records.HashOfKey("b"), [](std::int32_t) { return true; }); },
        [&] { records.Add("C", "", "", "", "c"); },
        [&] { records.Add("D", "", "", ""); },
    };
    for (const auto& use : uses) ExpectInternalFault(use);
    EXPECT_EQ(records.Count(), 2);
}

TEST(ChildParents, KeysIgnoreLetterCaseBeyondAscii) {
    struct Case {
        const char* stored;
        const char* sought;
    } cases[] = {
        {"abc", "ABC"},
        {"Émile", "émile"},  // Latin-1 Supplement
        {"ÀÖØÞ", "àöøþ"},    // both ends of its ranges
        {"Łódź", "łÓDŹ"},    // Latin Extended-A, both directions
        {"µ", "Μ"},          // micro sign and Greek capital mu
        {"Ÿ", "ÿ"},          // capital outside its block
        {"ĳ", "Ĳ"},
        {"Straſe", "STRASE"},             // long s                       // ligature pair
        {"ΑΘΗΝΑ", "αθηνα"},               // Greek
        {"Άρης", "άΡΗΣ"},                 // with tonos
        {"ὀδός", "ὀδόσ"},                 // final sigma is sigma
        {"МОСКВА Ёж", "москва ёж"},       // Cyrillic
        {"Ґ", "ґ"},                       // Cyrillic pair outside the basic alphabet
        {"Child\r\nKey", "CHILD\r\nkey"}  // lookup keys with a context
    };
    // Each pair gets a fresh collection and is tried twice: the sought form must find the stored
    // key, and adding under it must be refused as a duplicate. Lookup and the duplicate check thus
    // have to fold letters in the same way.
    for (const auto& c : cases) {
        ChildParents records;
        auto added = records.Add("x", "", "", "", c.stored);
        EXPECT_EQ(records.Item(c.sought), added) << c.stored << " / " << c.sought;
        ExpectError(Error::kDuplicateKey, [&] { records.Add("y", "", "", "", c.sought); });
        EXPECT_EQ(records.Count(), 1) << c.stored;
    }
}

TEST(ChildParents, DifferentLettersStayDifferentKeys) {
    // Letters that merely look alike, letters whose case mapping is not one-to-one, and bytes
    // that are not UTF-8 must not merge keys.
    const char* keys[] = {"e", "é", "è", "ß",    "ss",       "i",    "ı", "İ",
                          "σ", "s", "A", "\xC3", "\xC3\x28", "\xE9", "Å", "Α" /* Greek */};
    ChildParents records;
    for (const char* key : keys) records.Add(key, "", "", "", key);
    EXPECT_EQ(records.Count(), static_cast<int>(std::size(keys)));
    // Each record carries its own key as the child text, so a key that was merged with another
    // would show the wrong text here.
    for (const char* key : keys) EXPECT_EQ(records.Item(key)->Child(), key);
    // Case folding still works among the lookalikes: the Latin "a" finds the Latin "A" and not the
    // Greek capital alpha.
    EXPECT_EQ(records.Item("a")->Child(), "A");
    EXPECT_EQ(records.Item("å")->Child(), "Å");
}

TEST(ChildParents, DuplicateKeyLeavesCollectionUnchanged) {
    ChildParents records;
    auto first = records.Add("A", "", "", "", "abc");
    const std::string text =
        ExpectError(Error::kDuplicateKey, [&] { records.Add("B", "", "", "", "ABC"); });
    // The message quotes the key as the caller wrote it, not the stored "abc".
    EXPECT_NE(text.find("'ABC'"), std::string::npos) << text;
    EXPECT_EQ(records.Count(), 1);
    EXPECT_EQ(records.Item("abc"), first);
    EXPECT_EQ(Children(records), (std::vector<std::string>{"A"}));
    // The collection still takes new keys after a failure.
    records.Add("C", "", "", "", "c");
    // The new entry takes position 2, so the refused "B" left no gap behind.
    EXPECT_EQ(records.Item(2)->Child(), "C");
}

TEST(ChildParents, ItemRefusesUnknownKeysAndPositions) {
    ChildParents records;
    records.Add("A", "", "", "", "a");
    records.Add("B", "", "", "", "b");
    struct Case {
        const char* what;
        ErrorNumber number;
        std::function<void()> call;
    } cases[] = {
        {"Item(0)", Error::kOutOfRange, [&] { records.Item(0); }},
        {"Item(Count+1)", Error::kOutOfRange, [&] { records.Item(3); }},
        {"Item(-1)", Error::kOutOfRange, [&] { records.Item(-1); }},
        {"Item(unknown)", Error::kInvalidArgument, [&] { records.Item("zz"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectError(c.number, c.call);
        EXPECT_EQ(Children(records), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(records.Item("a")->Child(), "A");
        EXPECT_EQ(records.Item("B")->Child(), "B");
    }
    EXPECT_NE(ExpectError(Error::kInvalidArgument, [&] { records.Item("zz"); }).find("'zz'"),
              std::string::npos);
}

TEST(ChildParents, ManyKeysStayFindable) {
    // Growth of the entries and rehashing of the index must not lose or misplace keys.
    ChildParents records;
    constexpr int kCount = 20000;
    for (int i = 0; i < kCount; ++i) {
        const std::string key = "Key" + std::to_string(i);
        records.Add(key, "", "", "", key);
    }
    // A step of 997 samples 21 entries spread from 0 to 19940. Positions are one ahead of the loop
    // counter: for 997, both "KEY997" and position 998 must give "Key997".
    for (int i = 0; i < kCount; i += 997) {
        const std::string key = "KEY" + std::to_string(i);
        EXPECT_EQ(records.Item(key)->Child(), "Key" + std::to_string(i));
        EXPECT_EQ(records.Item(i + 1)->Child(), "Key" + std::to_string(i));
    }
}

}  // namespace
}  // namespace levelizer
