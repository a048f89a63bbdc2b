#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/Parameter.h"

namespace levelizer::database {

// What the facade needs of a database engine. One backend per engine (SQLite, ODBC); every
// method reports failure as an Error that carries the engine's own text.

struct ColumnInfo {
    std::string name;      // the result column's name (its alias)
    int type = 0;          // DataType code
    long definedSize = 0;  // in characters; 0 where the type has no defined size
};

class BackendReader {
public:
    virtual ~BackendReader() = default;
    virtual const std::vector<ColumnInfo>& Columns() const = 0;
    // Moves to the next row (the first call to the first row); false when no row is left.
    virtual bool Fetch() = 0;
    // The value of a column of the current row as text, or nullopt for null. The view stays
    // valid until the next Fetch.
    virtual std::optional<std::string_view> Value(std::size_t column) const = 0;
};

class BackendStatement {
public:
    virtual ~BackendStatement() = default;
    // Runs the statement once; the Value of parameters[i] goes to the i-th marker, as text,
    // converted to that parameter's Type.
    virtual void Execute(std::span<const Parameter> parameters) = 0;
    // Runs the statement for these values now, or keeps them to send later together with other
    // rows, where the engine pays a round trip per execution. `row` is the caller's tag for the
    // row. A refused kept row throws RowError with its tag; the rows kept before it are
    // written, it and the rows kept after it are not. A failure of these values that is found
    // before they are kept throws a plain Error and leaves the kept rows as they were. Kept
    // rows are sent, in the order given, by Flush, by Execute, and when the statement is
    // dropped or its connection closed. The default runs the row at once.
    virtual void ExecuteDeferred(std::span<const Parameter> parameters, std::int64_t row) {
        static_cast<void>(row);
        Execute(parameters);
    }
    // The same for values handed over as views instead of as the parameters' own Values: the
    // i-th view goes to the i-th marker, converted to parameters[i]'s Type. The caller (Command)
    // has checked that there is one view for each parameter. A view's text must
    // stay where it is until the row has been sent. A statement that can use the views without
    // copying them says so by BindsViews; for the others the caller copies the views into the
    // parameters and calls ExecuteDeferred.
    virtual bool BindsViews() const { return false; }
    virtual void ExecuteDeferred(std::span<const Parameter> parameters,
                                 std::span<const std::string_view> values, std::int64_t row) {
        static_cast<void>(parameters);
        static_cast<void>(values);
        static_cast<void>(row);
    }
    // Sends the rows kept so far; a refusal throws RowError as above.
    virtual void Flush() {}
    // How many rows the engine reports stored by this statement's runs so far, the rows kept
    // and not yet sent left out. A trigger or a conflict rule of the table can store fewer
    // rows than were run, without refusing any. nullopt where the engine does not tell.
    virtual std::optional<std::int64_t> RowsStored() const { return std::nullopt; }
};

class BackendConnection {
public:
    virtual ~BackendConnection() = default;
    virtual std::unique_ptr<BackendReader> OpenReader(const std::string& sql) = 0;
    virtual std::unique_ptr<BackendStatement> Prepare(const std::string& sql,
                                                      std::span<const Parameter> parameters) = 0;
    // Ends the session; whatever was written is kept (committed).
    virtual void Close() = 0;
};

}  // namespace levelizer::database
