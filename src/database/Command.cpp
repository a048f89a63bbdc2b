#include "database/Command.h"

#include "database/Connection.h"
#include "platform/AsciiCase.h"
#include "platform/Error.h"

namespace levelizer::database {

void Parameters::Append(Parameter parameter) {
    // A later parameter of the same name stays reachable by position only, as the first one
    // is what a look-up by name finds.
    positions_.try_emplace(FoldAsciiCase(parameter.Name), items_.size());
    items_.push_back(std::move(parameter));
}

Parameter& Parameters::Item(std::size_t index) {
    if (index >= items_.size())
        throw Error(Error::kItemNotFound,
                    "the command has no parameter at position " + std::to_string(index));
    return items_[index];
}

Parameter& Parameters::Item(std::string_view name) {
    return items_[IndexOf(name)];
}

std::size_t Parameters::IndexOf(std::string_view name) const {
    auto found = positions_.find(FoldAsciiCase(name));
    if (found == positions_.end())
        throw Error(Error::kItemNotFound,
                    "the command has no parameter named '" + std::string(name) + "'");
    return found->second;
}

Parameter Command::CreateParameter(std::string name, int type, long size) {
    Parameter p;
    p.Name = std::move(name);
    p.Type = type;
    p.Size = size;
    return p;
}

BackendStatement& Command::Statement() {
    if (!connection_) throw Error(Error::kDatabase, "the command has no active connection");
    if (!statement_ || preparedText_ != CommandText) {
        // The rows kept for the old text were handed over first, so they go first.
        if (statement_) statement_->Flush();
        statement_.reset();
        statement_ = connection_->Backend().Prepare(CommandText, parameters_.items_);
        preparedText_ = CommandText;
    }
    return *statement_;
}

void Command::Execute() {
    Statement().Execute(parameters_.items_);
}

void Command::ExecuteDeferred(std::int64_t row) {
    try {
        Statement().ExecuteDeferred(parameters_.items_, row);
    } catch (const RowError&) {
        throw;
    } catch (const Error& error) {
        // This row failed before it was kept. The rows kept before it were handed over
        // earlier, so they are sent first, and a refusal among them is the failure to report.
        Flush();
        throw RowError(row, error);
    }
}

void Command::ExecuteDeferred(std::span<const std::string_view> values, std::int64_t row) {
    try {
        if (values.size() != parameters_.items_.size())
            throw Error(Error::kInvalidArgument, "the row has " + std::to_string(values.size()) +
                                                     " values, but the command has " +
                                                     std::to_string(parameters_.items_.size()) +
                                                     " parameters");
        BackendStatement& statement = Statement();
        if (!statement.BindsViews()) {
            for (std::size_t i = 0; i < values.size(); ++i)
                AssignValue(parameters_.items_[i], values[i]);
            statement.ExecuteDeferred(parameters_.items_, row);
            return;
        }
        statement.ExecuteDeferred(parameters_.items_, values, row);
    } catch (const RowError&) {
        throw;
    } catch (const Error& error) {
        // As with the parameters' own values: the rows kept before this one go first.
        Flush();
        throw RowError(row, error);
    }
}

std::optional<std::int64_t> Command::RowsStored() const {
    if (!statement_) return 0;
    return statement_->RowsStored();
}

void Command::Flush() {
    if (statement_) statement_->Flush();
}

}  // namespace levelizer::database
