#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database/Backend.h"
#include "database/DataType.h"
#include "database/Parameter.h"
#include "database/RowError.h"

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

// A parameterised statement bound to a connection. It is prepared by Prepare, or else at its
// first Execute, and reused for every later one; each Execute sends the parameters' current
// values, in order.
class Command {
public:
    Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    void SetActiveConnection(Connection& connection) { connection_ = &connection; }
    Connection* ActiveConnection() const { return connection_; }

    std::string CommandText;

    database::Parameters& Parameters() { return parameters_; }
    const database::Parameters& Parameters() const { return parameters_; }
    static Parameter CreateParameter(std::string name, int type, long size = 0);

    // Prepares the statement for CommandText and the parameters appended so far now, so that the
    // database checks it before any row; the command then runs that statement. Throws Error
    // with the engine's text.
    void Prepare() { Statement(); }

    // Runs the statement once; any result is discarded. Throws Error with the engine's text.
    void Execute();

    // Runs the statement for the current values like Execute, except that an engine that pays a
    // round trip per execution (ODBC) may keep the row and send it later in a batch with the
    // rows that follow; SQLite runs it at once. `row` is the caller's tag for the row (the run
    // gives a record's position). Every failure throws RowError for the first failing row in
    // the order the rows were handed over, which may be a row kept from an earlier call: the
    // rows before it are written, it and every later row (this one included) are not.
    void ExecuteDeferred(std::int64_t row);
    // The same with the values as views, one for each parameter in order, instead of the
    // parameters' Values: an engine that binds them in place copies nothing, the others get
    // them copied into the Values. Each view's text must stay where it is until the row has
    // been sent (after Flush at the latest). A view without data is an empty text, not null;
    // NullValue() is NULL.
    void ExecuteDeferred(std::span<const std::string_view> values, std::int64_t row);
    // Sends the rows kept so far, throwing RowError as ExecuteDeferred does. Execute and a
    // changed CommandText send them first too; dropping the command or closing the connection
    // sends them as well, but can no longer tell of a refused one, so a writer flushes first.
    void Flush();
    // The rows the engine reports stored by this command's runs so far (see BackendStatement).
    std::optional<std::int64_t> RowsStored() const;

private:
    BackendStatement& Statement();

    Connection* connection_ = nullptr;
    database::Parameters parameters_;
    std::unique_ptr<BackendStatement> statement_;
    std::string preparedText_;
};

}  // namespace levelizer::database
