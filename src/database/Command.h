#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database/Backend.h"
#include "database/DataType.h"
#include "database/Parameter.h"

namespace levelizer::database {

class Connection;

// The parameters of a command, in the order of the statement's markers, found by position or
// by name (without regard to ASCII letter case). Finding by name is a hash look-up.
class Parameters {
public:
    void Append(Parameter parameter);
    std::size_t Count() const { return items_.size(); }
    Parameter& Item(std::size_t index);
    Parameter& Item(std::string_view name);
    // The position of a name, for callers that look a name up once and reuse the position;
    // Error 3265 when there is no such parameter.
    std::size_t IndexOf(std::string_view name) const;

private:
    friend class Command;
    std::vector<Parameter> items_;
    std::unordered_map<std::string, std::size_t> positions_;  // folded name -> position
};

// A parameterised statement bound to a connection. It is prepared at its first Execute and
// reused for every later one; each Execute sends the parameters' current values, in order.
class Command {
public:
    Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    void SetActiveConnection(Connection& connection) { connection_ = &connection; }
    Connection* ActiveConnection() const { return connection_; }

    std::string CommandText;
    int CommandType = adCmdText;
    bool Prepared = false;

    database::Parameters& Parameters() { return parameters_; }
    const database::Parameters& Parameters() const { return parameters_; }
    static Parameter CreateParameter(std::string name, int type, int direction, long size = 0);

    // Runs the statement once; any result is discarded. Throws Error with the engine's text.
    void Execute();

private:
    Connection* connection_ = nullptr;
    database::Parameters parameters_;
    std::unique_ptr<BackendStatement> statement_;
    std::string preparedText_;
};

}  // namespace levelizer::database
