#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/Parameter.h"
#include "database/odbc/OdbcBatch.h"
#include "database/odbc/OdbcSession.h"
#include "database/odbc/UnnestInsert.h"

namespace levelizer::database {

// Built-in PostgreSQL types by the object id its catalog gives them.
namespace postgres_type {
inline constexpr std::int64_t kInt8 = 20;
inline constexpr std::int64_t kInt2 = 21;
inline constexpr std::int64_t kInt4 = 23;
inline constexpr std::int64_t kText = 25;
inline constexpr std::int64_t kBpchar = 1042;
inline constexpr std::int64_t kVarchar = 1043;
}  // namespace postgres_type

// The element type of the array that carries a parameter's values to a column of the type
// `columnType` (an object id), or nothing where the array would not give the column what the
// parameter gives it row by row. The server converts an array's elements with the element
// type's own input and then assigns them to the column, as it converts a parameter for its
// column; that is the same only where both read the text alike: text into a character column,
// an integer into an integer column of at least its range.
std::optional<std::string_view> ArrayElementType(int parameterType, std::int64_t columnType);

// A batch of an INSERT written as one statement over column arrays (UnnestInsert), on a
// PostgreSQL connection. Prepare looks the output table's columns up in the server's catalog
// and gives nothing where one of them is not a type ArrayElementType takes, or where the
// server or driver cannot take the statement: the rows then go the way they went before.
class PostgresArrayInsert {
public:
    static std::unique_ptr<PostgresArrayInsert> Prepare(std::shared_ptr<OdbcSession> session,
                                                        const UnnestInsert& insert,
                                                        std::span<const Parameter> layout);

    // Each column's values of the batch as the array literal the statement binds, in
    // `literals` (whose memory is reused), each followed by a terminator. Needs no connection,
    // so it may run while another batch is being sent.
    static void LayOut(const OdbcBatch& batch, std::vector<std::string>& literals);

    // Sends the batch, laid out in `literals` by LayOut, in one statement, adding the rows the
    // server reports stored to `stored`. The literals are read during the call. False when it
    // is refused (nothing of it is written then, the statement being atomic) or the batch's
    // parameters are not of the types prepared for.
    bool Execute(const OdbcBatch& batch, std::vector<std::string>& literals,
                 std::optional<std::int64_t>& stored);

private:
    PostgresArrayInsert(std::unique_ptr<OdbcStatementHandle> statement, std::vector<int> types)
        : statement_(std::move(statement)), types_(std::move(types)) {}

    std::unique_ptr<OdbcStatementHandle> statement_;
    std::vector<int> types_;  // the DataType codes of the parameters prepared for
    std::vector<SQLLEN> lengths_;
};

}  // namespace levelizer::database
