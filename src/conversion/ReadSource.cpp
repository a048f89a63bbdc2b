#include "conversion/ReadSource.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stop_token>
#include <string_view>
#include <utility>

#include "conversion/BlockStream.h"
#include "conversion/LinkParents.h"
#include "conversion/SourceRowBlock.h"
#include "conversion/SourceRowQueue.h"
#include "database/BuildSourceQuery.h"
#include "database/DataType.h"
#include "database/Recordset.h"
#include "platform/BlockHandOver.h"
#include "platform/Error.h"
#include "platform/Interruption.h"
#include "platform/TextConversions.h"

namespace levelizer {

namespace {

// A result column of the source query with what a message needs to say which column of which
// table is at fault: the setting that named it and the table.
class SourceField {
public:
    SourceField(const database::Recordset& reader, const char* alias, const std::string& setting,
                const std::string& table)
        : field_(reader.Fields(alias)), setting_(setting), table_(table) {}

    std::optional<std::string_view> Value() const { return field_.Value(); }

    std::string_view TextOrEmpty() const {
        const auto value = field_.Value();
        return value ? *value : std::string_view();
    }

    std::string_view TextOrNullError() const {
        const auto value = field_.Value();
        if (!value) throw Error(Error::kInvalidUseOfNull, Name() + " holds a null");
        return *value;
    }

    std::int16_t Size() const {
        const long size = field_.DefinedSize();
        if (size > 32767)
            throw Error(Error::kOverflow, Name() + " has the defined size " + std::to_string(size) +
                                              ", more than the largest size 32767 a run can take");
        return static_cast<std::int16_t>(size);
    }

    // The type code, and the size only for the character types, whose values the insert
    // command is sized for.
    FieldType Type() const {
        const auto type = static_cast<database::DataType>(field_.Type());
        return {type, (type == database::adVarChar || type == database::adChar) ? Size()
                                                                                : std::int16_t{0}};
    }

private:
    std::string Name() const {
        return "the column " + Quoted(setting_) + " (" + field_.Name() + ") of " + Quoted(table_);
    }

    database::Field field_;
    const std::string& setting_;
    const std::string& table_;
};

// The parent as the run keys it: a null and the underscore filler both mean no parent.
std::string_view ParentPart(const std::optional<std::string_view>& value, std::string_view filler) {
    if (!value || *value == filler) return {};
    return *value;
}

// Two-part keys are kept as their parts joined by a comma and split at commas again when rows
// are written; a comma inside a part would write wrong values and could merge two nodes.
void RefuseCommaInParts(std::string_view child1, std::string_view child2, std::string_view parent1,
                        std::string_view parent2, const std::string& table) {
    constexpr auto npos = std::string_view::npos;
    if (child1.find(',') == npos && child2.find(',') == npos && parent1.find(',') == npos &&
        parent2.find(',') == npos)
        return;
    throw Error(Error::kInvalidArgument,
                "a row of " + Quoted(table) + " has a comma inside a two-part key part (child " +
                    Quoted(child1) + " and " + Quoted(child2) + ", parent " + Quoted(parent1) +
                    " and " + Quoted(parent2) +
                    "); the parts of a two-part key cannot hold commas");
}

// The result columns a row is read from; those the run does not read are null.
struct SourceColumns {
    const SourceField* child1;
    const SourceField* parent1;
    const SourceField* child2;
    const SourceField* parent2;
    const SourceField* description;
    const SourceField* context;
};

// Blocks of rows on their way from the source to the hierarchy: a few of them, of a few
// thousand rows each, so that the reading stays close ahead and the rows waiting in memory
// stay within about a MiB.
using SourceHandOver = BlockHandOver<SourceRowBlock>;
constexpr std::size_t kSourceBlocks = 4;
constexpr std::size_t kSourceRowsPerBlock = 4096;
constexpr std::size_t kSourceBytesPerBlock = 256 * 1024;

// The source's side of the reading: reads the rows in order and hands them over block by
// block, then says how the stream ended. A row that cannot be read (or a move that fails)
// ends the stream after the rows before it.
class SourceFetcher {
public:
    SourceFetcher(database::Recordset& reader, const SourceColumns& columns,
                  std::string_view filler, const std::string& table, SourceHandOver& handOver)
        : reader_(reader), columns_(columns), filler_(filler), table_(table), maker_(handOver) {}

    // Fills and hands over the next block (see BlockMaker::Step).
    bool HandNextBlock(std::stop_token stop) {
        return maker_.Step(
            stop, row_, [&] { return reader_.Eof(); },
            [&](SourceRowBlock& block, std::stop_token stopped) {
                block.Clear();
                while (!reader_.Eof() && !block.Full() && !stopped.stop_requested()) {
                    ++row_;
                    block.Add(CurrentRow());
                    reader_.MoveNext();
                }
                return BlockStreamEnd{};
            });
    }

private:
    // The texts of the reader's current row, valid until the reader moves.
    SourceTexts CurrentRow() {
        const SourceColumns& c = columns_;
        SourceTexts row;
        if (c.child2) {
            const std::string_view c1 = c.child1->TextOrEmpty();
            const std::string_view c2 = c.child2->TextOrEmpty();
            const auto p1 = c.parent1->Value();
            const std::string_view p2 = c.parent2->TextOrEmpty();
            RefuseCommaInParts(c1, c2, p1 ? *p1 : std::string_view(), p2, table_);
            childKey_.assign(c1).append(1, ',').append(c2);
            parentKey_.assign(ParentPart(p1, filler_)).append(1, ',').append(p2);
            row.child = childKey_;
            row.parent = parentKey_;
        } else {
            row.child = c.child1->TextOrNullError();
            row.parent = ParentPart(c.parent1->Value(), filler_);
        }
        if (c.description) row.description = c.description->TextOrNullError();
        if (c.context) row.context = c.context->TextOrNullError();
        return row;
    }

    database::Recordset& reader_;
    const SourceColumns columns_;
    const std::string_view filler_;
    const std::string& table_;
    BlockMaker<SourceRowBlock> maker_;
    std::int64_t row_ = 0;  // the last row taken, counted from 1
    // Two-part keys are joined here; the buffer is reused for every row.
    std::string childKey_;
    std::string parentKey_;
};

}  // namespace

SourceOutcome ReadSource(RunState& state, database::Connection& connection,
                         const RunSettings& settings) {
    const std::string& InputTable = settings.InputTable;
    const ColumnSettings columns = settings.Columns();
    state.twoPartKey = columns.TwoPartKey();
    state.hasDescription = columns.Description();
    state.hasContext = columns.Context();

    const std::string query = database::BuildSourceQuery(columns, InputTable);
    database::Recordset reader;
    reader.Open(query, connection);
    if (reader.Bof() || reader.Eof()) return SourceOutcome::EmptySource;
    reader.MoveFirst();

    // Every field is looked up by name once; the fields then follow the reader row by row.
    const SourceField child1(reader, "Child1", columns.ChildColumn, InputTable);
    const SourceField parent1(reader, "Parent1", columns.ParentColumn, InputTable);
    state.fields.child1 = child1.Type();
    state.fields.parent1 = parent1.Type();
    std::optional<SourceField> child2, parent2, description, context;
    if (state.twoPartKey) {
        child2.emplace(reader, "Child2", columns.ChildColumn, InputTable);
        parent2.emplace(reader, "Parent2", columns.ParentColumn, InputTable);
        state.fields.child2 = child2->Type();
        state.fields.parent2 = parent2->Type();
    }
    if (state.hasDescription) {
        description.emplace(reader, "AccDesc", columns.DescColumn, InputTable);
        state.fields.descSize = description->Size();
    }
    if (state.hasContext) {
        context.emplace(reader, "Context", columns.ContextColumn, InputTable);
        state.fields.context = context->Type();
    }

    const std::string filler(
        static_cast<std::size_t>(std::max<std::int16_t>(state.fields.parent1.size, 0)), '_');
    const SourceColumns fields{&child1,
                               &parent1,
                               child2 ? &*child2 : nullptr,
                               parent2 ? &*parent2 : nullptr,
                               description ? &*description : nullptr,
                               context ? &*context : nullptr};
    SourceHandOver handOver(kSourceBlocks, kSourceRowsPerBlock, kSourceBytesPerBlock);
    SourceFetcher fetcher(reader, fields, filler, InputTable, handOver);

    // Rows go into the hierarchy through a short queue that fetches ahead what their keys will
    // be looked up in, while the rows after them are read from the source on a thread of its
    // own. A row that cannot be read ends the reading only after the rows before it are
    // entered, so a failure of theirs comes first, as it would row by row.
    SourceRowQueue rows(state);
    StreamBlocks(handOver, fetcher, [&](const SourceRowBlock& block) {
        StopIfInterrupted();
        for (std::size_t row = 0; row < block.RowCount(); ++row) {
            const SourceTexts texts = block.Row(row);
            rows.Push(texts.child, texts.parent, texts.description, texts.context);
        }
        // The queue holds views of the block's texts: they are entered before it goes back.
        rows.Flush();
        return true;
    });
    if (handOver.StreamEnd().kind == BlockStreamEnd::Kind::kFailed)
        std::rethrow_exception(handOver.StreamEnd().failure);
    LinkParents(state);
    return SourceOutcome::RowsRead;
}

}  // namespace levelizer
