#pragma once

#include <cstdint>

#include "platform/Error.h"

namespace levelizer::database {

// The database's refusal of one row that was handed over with Command::ExecuteDeferred, named
// by the tag its caller gave the row. Rows may be sent some time after they were handed over,
// so the row refused need not be the one being handed over when the error comes.
class RowError : public Error {
public:
    RowError(std::int64_t row, const Error& error) : Error(error), row_(row) {}

    std::int64_t Row() const noexcept { return row_; }

private:
    std::int64_t row_;
};

}  // namespace levelizer::database
