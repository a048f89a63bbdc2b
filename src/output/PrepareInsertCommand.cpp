#include "output/PrepareInsertCommand.h"

#include <exception>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database/DataType.h"
#include "database/QuoteName.h"
#include "output/LayOutColumns.h"
#include "platform/AsciiCase.h"
#include "platform/Error.h"
#include "platform/Int16.h"
#include "platform/InternalFault.h"

namespace levelizer {

namespace {

using database::Parameter;

// A column takes the type of what it follows; only the character types carry a size, every
// other type keeps the parameter's default.
Parameter ColumnParameter(std::string name, const FieldType& type, std::string_view field) {
    const bool sized = type.type == database::adVarChar || type.type == database::adChar;
    if (sized && type.size < 0)
        throw Error(Error::kInvalidArgument, "the size " + std::to_string(type.size) +
                                                 " of the field " + std::string(field) +
                                                 " cannot size a parameter");
    return database::Command::CreateParameter(std::move(name), type.type, sized ? type.size : 0);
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

InsertCommand PrepareInsertCommand(database::Connection& connection, const std::string& outputTable,
                                   const OutputLayout& layout) {
    try {
        // The columns in table order. The count is kept as the 16-bit counter the layout is
        // defined with, so a layout too wide to number is an overflow rather than a wrap.
        std::vector<Parameter> columns;
        int16_t count = 0;
        // A name that comes twice (letter case ignored) is found at its first position, as a
        // look-up by name finds it, so such a row is written as it always was.
        std::unordered_map<std::string, std::size_t> firstPositions;
        InsertPlan plan = LayOutColumns(
            layout, [&](std::string name, const FieldType& type, std::string_view field) {
                count = Add16(count, 1, "the number of output columns");
                const std::size_t position =
                    firstPositions.try_emplace(FoldAsciiCase(name), columns.size()).first->second;
                columns.push_back(ColumnParameter(std::move(name), type, field));
                return position;
            });

        auto command = std::make_unique<database::Command>();
        command->SetActiveConnection(connection);
        command->CommandText = InsertStatement(outputTable, columns);
        for (auto& column : columns) command->Parameters().Append(std::move(column));
        // Prepared now, and then run for every row: a missing table or column ends the run as a
        // command that could not be prepared, not as a failed record.
        command->Prepare();
        return {std::move(command), std::move(plan), {}};
    } catch (const InternalFault&) {
        throw;
    } catch (const std::exception& e) {
        return {nullptr, {}, e.what()};
    }
}

}  // namespace levelizer
