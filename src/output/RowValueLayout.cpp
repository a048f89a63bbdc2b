#include "output/RowValueLayout.h"

#include "database/DataType.h"
#include "database/NullValue.h"
#include "output/KeyPieces.h"
#include "platform/Error.h"
#include "platform/InternalFault.h"

namespace levelizer {

RowValueLayout::RowValueLayout(const InsertPlan& plan, const OutputLayout& layout,
                               std::size_t parameterCount)
    : plan_(plan), layout_(layout), count_(parameterCount) {
    // A negative length raises nothing yet: the filler stays empty, and Parent throws once a blank
    // parent of a character type needs it. Without this test the cast would turn -1 into a huge
    // length.
    if (layout.FillLength() >= 0)
        filler_.assign(static_cast<std::size_t>(layout.FillLength()), '_');
}

std::string_view RowValueLayout::Parent(std::string_view value) const {
    if (!IsBlank(value)) return value;
    // Underscores are no value of an integer, a number or a date, nor is the empty text, so
    // such a parent column is given NULL, which the reading takes for no parent as well.
    if (!database::IsCharacterType(layout_.fields.parent1.type)) return database::NullValue();
    if (layout_.FillLength() < 0)
        throw Error(Error::kInvalidArgument, "the filler length " +
                                                 std::to_string(layout_.FillLength()) +
                                                 " for a row without parent is negative");
    // A fill length of 3 gives "___" here, and 0 gives an empty view.
    return filler_;
}

void RowValueLayout::LayOut(const RowValues& row, std::span<const std::string_view> levelCells,
                            std::span<std::string_view> values) const {
    // The highest cell read is Child_Prefix's; every level cell lies below it.
    const std::size_t childPrefixCell = layout_.cells.ChildPrefix();
    if (childPrefixCell >= levelCells.size())
        throw InternalFault("the level cells have no cell " + std::to_string(childPrefixCell) +
                            " for the marker of level " + std::to_string(layout_.LevelCount()));
    if (values.size() < count_)
        throw InternalFault("the row has space for " + std::to_string(values.size()) +
                            " values, the command has " + std::to_string(count_) + " parameters");
    // The plan was made with the command: a position beyond its parameters is a plan of
    // another command.
    auto put = [&](std::size_t position, std::string_view value) {
        if (position >= count_)
            throw InternalFault("the command has no parameter at position " +
                                std::to_string(position));
        values[position] = value;
    };

    const InsertPlan& plan = plan_;
    if (layout_.twoPartKey) {
        const KeyPieces child = SplitKeyPieces(row.child, "the child key");
        const KeyPieces parent = SplitKeyPieces(row.parent, "the parent key");
        put(plan.child, child.first);
        put(plan.childTwo, child.second);
        put(plan.parent, Parent(parent.first));
        put(plan.parentTwo, parent.second);
    } else {
        put(plan.child, row.child);
        put(plan.parent, Parent(row.parent));
    }
    if (layout_.description) put(plan.description, row.description);
    if (layout_.context) put(plan.context, row.context);

    int level = 1;
    for (const InsertPlan::LevelGroup& group : plan.levels) {
        const std::string_view key = levelCells[LevelCells::Key(level)];
        if (layout_.twoPartKey) {
            const KeyPieces pieces = SplitKeyPieces(key, "the ancestor key");
            put(group.key, pieces.first);
            put(group.keyTwo, pieces.second);
        } else {
            put(group.key, key);
        }
        put(group.prefix, levelCells[LevelCells::Marker(level)]);
        if (layout_.description) put(group.description, levelCells[LevelCells::Description(level)]);
        ++level;
    }
    put(plan.childPrefix, levelCells[childPrefixCell]);
}

}  // namespace levelizer
