#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/Backend.h"
#include "database/DataType.h"

namespace levelizer::database {

class Connection;
class Recordset;

// One result column of an open reader: its type code, defined size and the value in the
// current row. A Field stays valid as long as its Recordset is open; the value changes as the
// reader moves.
class Field {
public:
    const std::string& Name() const;
    int Type() const;
    long DefinedSize() const;
    // The value of the current row as text, or nullopt for null; valid until the next move.
    std::optional<std::string_view> Value() const;
    bool IsNull() const { return !Value().has_value(); }

private:
    friend class Recordset;
    Field(const Recordset* owner, std::size_t column) : owner_(owner), column_(column) {}
    const Recordset* owner_;
    std::size_t column_;
};

// A reader over a SELECT. Rows are delivered once, in the order the engine returns them;
// MoveFirst is only meaningful right after Open, since the callers never scroll back.
// Bof and Eof are the begin-of-rows and end-of-rows flags (EOF itself is a C macro).
class Recordset {
public:
    Recordset() = default;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    void Open(const std::string& source, Connection& connection);
    void Close();
    bool IsOpen() const { return reader_ != nullptr; }

    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    void MoveFirst();
    void MoveNext();

    // The field of a result column, by name without regard to ASCII letter case; Error 3265
    // when there is no such column.
    Field Fields(std::string_view name) const;
    std::size_t FieldCount() const;

private:
    friend class Field;
    BackendReader& Reader() const;

    std::unique_ptr<BackendReader> reader_;
    bool bof_ = true;
    bool eof_ = true;
    bool movedPastFirst_ = false;
};

}  // namespace levelizer::database
