#include "database/Command.h"

#include <algorithm>
#include <cctype>

#include "database/Connection.h"
#include "platform/Error.h"

namespace levelizer::database {

namespace {

std::string Fold(std::string_view name) {
    std::string folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return folded;
}

}  // namespace

void Parameters::Append(Parameter parameter) {
    // A later parameter of the same name stays reachable by position only, as the first one
    // is what a look-up by name finds.
    positions_.try_emplace(Fold(parameter.Name), items_.size());
    items_.push_back(std::move(parameter));
}

Parameter& Parameters::Item(std::size_t index) {
    if (index >= items_.size())
        throw Error(Error::kItemNotFound,
                    "the command has no parameter at position " + std::to_string(index));
    return items_[index];
}

Parameter& Parameters::Item(std::string_view name) { return items_[IndexOf(name)]; }

std::size_t Parameters::IndexOf(std::string_view name) const {
    auto found = positions_.find(Fold(name));
    if (found == positions_.end())
        throw Error(Error::kItemNotFound,
                    "the command has no parameter named '" + std::string(name) + "'");
    return found->second;
}

Parameter Command::CreateParameter(std::string name, int type, int direction, long size) {
    Parameter p;
    p.Name = std::move(name);
    p.Type = type;
    p.Direction = direction;
    p.Size = size;
    return p;
}

void Command::Execute() {
    if (!connection_) throw Error(Error::kDatabase, "the command has no active connection");
    if (!statement_ || preparedText_ != CommandText) {
        statement_ = connection_->Backend().Prepare(CommandText, parameters_.items_);
        preparedText_ = CommandText;
    }
    statement_->Execute(parameters_.items_);
}

}  // namespace levelizer::database
