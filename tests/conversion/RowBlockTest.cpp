#include "conversion/RowBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace levelizer {
namespace {

// Lays out a row of `values` in the block for `record`.
void Add(RowBlock& block, std::int64_t record, const std::vector<std::string>& values) {
    const std::span<std::string_view> row = block.NextRow();
    for (std::size_t i = 0; i < values.size(); ++i) row[i] = values[i];
    block.AddRow(record);
}

std::vector<std::string> Values(const RowBlock& block, std::size_t row) {
    std::vector<std::string> values;
    for (const std::string_view value : block.Row(row)) values.emplace_back(value);
    return values;
}

// The block keeps its own copy of a row's texts, so the row stays as laid out whatever becomes
// of the texts it came from; records without rows still count in the stretch; a value no row
// has given yet is an empty text, not a null one; a new stretch starts empty.
TEST(RowBlock, KeepsItsRowsAndTheirRecords) {
    RowBlock block(3, 10, 100);
    block.Begin(5);
    {
        std::vector<std::string> first = {"child", std::string(300, 'x')};
        std::vector<std::string> second = {"", "p", "?"};
        Add(block, 5, first);
        block.EndOfRecord(5);
        block.EndOfRecord(6);  // no row
        Add(block, 7, second);
        block.EndOfRecord(7);
        first.assign(3, std::string(300, 'z'));
        second.assign(3, "gone");
    }
    const RowBlock& kept = block;
    EXPECT_EQ(kept.FirstRecord(), 5);
    EXPECT_EQ(kept.EndRecord(), 8);
    ASSERT_EQ(kept.RowCount(), 2u);
    EXPECT_EQ(kept.RecordOfRow(0), 5);
    EXPECT_EQ(kept.RecordOfRow(1), 7);
    EXPECT_EQ(Values(kept, 0), (std::vector<std::string>{"child", std::string(300, 'x'), ""}));
    EXPECT_NE(kept.Row(0)[2].data(), nullptr);
    EXPECT_EQ(Values(kept, 1), (std::vector<std::string>{"", "p", "?"}));
    EXPECT_FALSE(kept.Full());

    block.Begin(8);
    EXPECT_EQ(block.RowCount(), 0u);
    EXPECT_EQ(block.FirstRecord(), 8);
    EXPECT_EQ(block.EndRecord(), 8);
    Add(block, 8, {"a", "b", "c"});
    EXPECT_EQ(Values(block, 0), (std::vector<std::string>{"a", "b", "c"}));
}

// A block is full at its row count, at its record count, or once its copied texts reach about
// a megabyte, whichever comes first.
TEST(RowBlock, FullAtRowsRecordsOrBytes) {
    struct Case {
        const char* what;
        std::size_t rowCapacity;
        std::int64_t recordCapacity;
        std::size_t valueBytes;
        int rowsPerRecord;  // 0: every other record has no row
        int fullAfter;      // records
    } cases[] = {
        {"rows", 4, 100, 10, 1, 4},
        {"records", 100, 6, 10, 0, 6},
        {"bytes", 1000, 1000, 100 * 1024, 1, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RowBlock block(1, c.rowCapacity, c.recordCapacity);
        block.Begin(1);
        const std::string value(c.valueBytes, 'v');
        int records = 0;
        while (!block.Full() && records < 10000) {
            ++records;
            if (c.rowsPerRecord == 1 || records % 2 == 1) Add(block, records, {value});
            block.EndOfRecord(records);
        }
        EXPECT_EQ(records, c.fullAfter);
    }
}

}  // namespace
}  // namespace levelizer
