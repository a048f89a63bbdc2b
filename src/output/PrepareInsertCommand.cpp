#include "output/PrepareInsertCommand.h"

#include <charconv>
#include <exception>
#include <span>
#include <string_view>
#include <vector>

#include "database/DataType.h"
#include "database/QuoteName.h"
#include "output/KeyPieces.h"
#include "platform/Error.h"
#include "platform/Int16.h"
#include "platform/UserInterface.h"

namespace levelizer {

namespace {

using database::Parameter;

// A source field's type as ReadSource hands it on: the type code as decimal
// text, and the defined size.
struct FieldType {
    std::string_view typeText;
    int16_t size;
    std::string_view field;  // the source query's alias, for error texts
};

int TypeCode(const FieldType& f) {
    std::string_view text = f.typeText;
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    if (first != std::string_view::npos) text = text.substr(first, last - first + 1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::invalid_argument || end != text.data() + text.size())
        throw Error(Error::kTypeMismatch, "the data type '" + std::string(f.typeText) +
                                              "' of the field " + std::string(f.field) +
                                              " is not a number");
    const std::string what = "the data type of the field " + std::string(f.field);
    if (ec == std::errc::result_out_of_range)
        throw Error(Error::kOverflow,
                    what + " '" + std::string(f.typeText) + "' does not fit in a 16-bit integer");
    return ToInt16(value, what);
}

// Key, level-key and context columns take the type of the source field they
// follow; only the character types carry a size, every other type keeps the
// parameter's default.
Parameter FollowingField(std::string name, const FieldType& f) {
    const int type = TypeCode(f);
    const bool sized = type == database::adVarChar || type == database::adChar;
    if (sized && f.size < 0)
        throw Error(Error::kInvalidArgument, "the size " + std::to_string(f.size) +
                                                 " of the field " + std::string(f.field) +
                                                 " cannot size a parameter");
    return database::Command::CreateParameter(std::move(name), type, database::adParamInput,
                                              sized ? f.size : 0);
}

Parameter Description(std::string name, int16_t size) {
    if (size < 0)
        throw Error(Error::kInvalidArgument, "the size " + std::to_string(size) +
                                                 " of the field AccDesc cannot size a parameter");
    return database::Command::CreateParameter(std::move(name), database::adVarChar,
                                              database::adParamInput, size);
}

Parameter Marker(std::string name) {
    return database::Command::CreateParameter(std::move(name), database::adChar,
                                              database::adParamInput, 1);
}

std::string InsertStatement(const std::string& table, std::span<const Parameter> columns) {
    std::string names;
    std::string markers;
    for (const auto& column : columns) {
        if (!names.empty()) {
            names += ',';
            markers += ',';
        }
        names += database::QuoteName(column.Name);
        markers += '?';
    }
    return "INSERT INTO " + database::QuoteName(table) + " (" + names + ") VALUES (" + markers +
           ")";
}

}  // namespace

std::unique_ptr<database::Command> PrepareInsertCommand(
    database::Connection& cn, const std::string& sOutputTable, const std::string& sChildColumn,
    const std::string& sParentColumn, bool bDescription, bool bContext,
    const std::string& sDescColumn, const std::string& sContextColumn, int16_t iLevelCount,
    const std::string& sChild1Type, int16_t iChild1Size, const std::string& sChild2Type,
    int16_t iChild2Size, const std::string& sParent1Type, int16_t iParent1Size,
    const std::string& sParent2Type, int16_t iParent2Size, int16_t iDescSize,
    const std::string& sContextType, int16_t iContextSize, bool bTwoPartKey) {
    try {
        const FieldType child1{sChild1Type, iChild1Size, "Child1"};
        const FieldType child2{sChild2Type, iChild2Size, "Child2"};
        const FieldType parent1{sParent1Type, iParent1Size, "Parent1"};
        const FieldType parent2{sParent2Type, iParent2Size, "Parent2"};
        const FieldType context{sContextType, iContextSize, "Context"};

        // The columns in table order. The count is kept as the 16-bit counter the
        // layout is defined with, so a layout too wide to number is an overflow
        // rather than a wrap.
        std::vector<Parameter> columns;
        int16_t count = 0;
        auto add = [&](Parameter p) {
            count = Add16(count, 1, "the number of output columns");
            columns.push_back(std::move(p));
        };

        if (bTwoPartKey) {
            // The pieces stay untrimmed as parameter names; quoting drops their
            // blanks.
            const KeyPieces child = SplitKeyPieces(sChildColumn, "the child column setting");
            const KeyPieces parent = SplitKeyPieces(sParentColumn, "the parent column setting");
            add(FollowingField(std::string(child.first), child1));
            add(FollowingField(std::string(child.second), child2));
            add(FollowingField(std::string(parent.first), parent1));
            add(FollowingField(std::string(parent.second), parent2));
        } else {
            add(FollowingField(sChildColumn, child1));
            add(FollowingField(sParentColumn, parent1));
        }
        if (bDescription) add(Description(sDescColumn, iDescSize));
        if (bContext) add(FollowingField(sContextColumn, context));

        // One group per level above the child's own: the child's level is the key
        // columns and Child_Prefix.
        for (int16_t n = 1; n < iLevelCount; n = Add16(n, 1, "the level number")) {
            const std::string number = std::to_string(n);
            if (bTwoPartKey) {
                add(FollowingField("Level_" + number + "ColOne", child1));
                add(FollowingField("Level_" + number + "ColTwo", child2));
            } else {
                add(FollowingField("Level_" + number, child1));
            }
            if (bDescription) add(Description("Desc_" + number, iDescSize));
            add(Marker("Prefix_" + number));
        }
        add(Marker("Child_Prefix"));

        auto command = std::make_unique<database::Command>();
        command->SetActiveConnection(cn);
        command->CommandText = InsertStatement(sOutputTable, columns);
        command->CommandType = database::adCmdText;
        command->Prepared = true;

        // Have the database check the statement now. The command itself prepares
        // again at its first row; this early look means a missing table or column
        // ends the run as a command that could not be prepared, not as a failed
        // record.
        cn.Backend().Prepare(command->CommandText, columns);

        for (auto& column : columns) command->Parameters().Append(std::move(column));
        return command;
    } catch (const std::exception& e) {
        CurrentUserInterface().ShowMessage(e.what(), "Levelizer", MessageIcon::Critical);
        return nullptr;
    }
}

}  // namespace levelizer
