/*
 * Tells whether the database changed a value while storing it, from either of two sources: the
 * diagnostic records on a handle, or the server's warning list, read over a second statement on
 * the same session. Both give the first match as text, or nothing. Each must be asked straight
 * after the statement concerned, since a later call on the handle clears its records and a later
 * statement can replace the server's list.
 */
#include "database/odbc/OdbcAlteredValue.h"

#include <algorithm>
#include <iterator>

#include "database/odbc/OdbcDiagnostics.h"
#include "database/odbc/OdbcText.h"
#include "platform/Error.h"

namespace levelizer::database {

namespace {

bool IsAlteringState(std::u16string_view state) {
    // The first two characters of an SQLSTATE are its class, so 22001 and 22003 both match by
    // "22".
    return state == u"01004" || state == u"01S07" || state.substr(0, 2) == u"22";
}

// The server's codes for a value it stored changed (MariaDB's and MySQL's errmsg list).
bool IsAlteringWarning(SQLINTEGER code) {
    static constexpr SQLINTEGER kCodes[] = {
        1048,  // Column cannot be null (a warning where a NULL became the default)
        1263,  // Column set to default value; NULL supplied to NOT NULL column
        1264,  // Out of range value
        1265,  // Data truncated
        1292,  // Truncated incorrect value
        1300,  // Invalid character string
        1366,  // Incorrect value for the column
        1406,  // Data too long
        1916,  // Got overflow when converting
    };
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

}  // namespace

// Walks the records from 1, where ODBC starts counting, until the driver has no more. Reading does
// not remove them, so HasDiagnostics can still be asked about the same handle afterwards.
std::optional<std::string> AlteredValueInDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::u16string message(1024, u'\0');
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        // A message longer than the buffer still counts as success, with information, and length
        // then holds its full size rather than what was copied.
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(handleType, handle, record, state, &native,
                                          reinterpret_cast<SQLWCHAR*>(message.data()),
                                          static_cast<SQLSMALLINT>(message.size()), &length)))
            return std::nullopt;
        const std::u16string_view code(reinterpret_cast<const char16_t*>(state), 5);
        if (!IsAlteringState(code)) continue;
        std::string text = "[";
        AppendUtf16AsUtf8(code, text);
        text += "] ";
        // Keeps to the units really in the buffer: a length of 1500 is cut to 1023, the last place
        // being the terminator's, and a negative one becomes 0.
        AppendUtf16AsUtf8(
            std::u16string_view(
                message.data(),
                std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)),
                                      message.size() - 1)),
            text);
        return text;
    }
}

bool HasDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // With no message buffer the call still succeeds when record 1 exists, and gives SQL_NO_DATA
    // when there is none.
    return SQL_SUCCEEDED(
        SQLGetDiagRecW(handleType, handle, 1, state, &native, nullptr, 0, &length));
}

std::optional<std::string> AlteredValueInServerWarnings(
    const std::shared_ptr<OdbcSession>& session) {
    OdbcStatementHandle statement(session);
    const SQLHSTMT handle = statement.Get();
    std::u16string query = u"SHOW WARNINGS";
    statement.Check(SQLExecDirectW(handle, reinterpret_cast<SQLWCHAR*>(query.data()),
                                   static_cast<SQLINTEGER>(query.size())),
                    "the ODBC driver could not read the server's warnings after the rows were "
                    "sent, which say whether a value went in changed");
    std::optional<std::string> altered;
    for (;;) {
        const SQLRETURN fetched = SQLFetch(handle);
        if (fetched == SQL_NO_DATA) break;
        statement.Check(fetched, "the ODBC driver could not read the server's warnings");
        // Level, Code, Message.
        SQLINTEGER code = 0;
        SQLLEN indicator = 0;
        statement.Check(SQLGetData(handle, 2, SQL_C_SLONG, &code, sizeof code, &indicator),
                        "the ODBC driver could not read a warning of the server's");
        // Once a match is found the remaining rows are still fetched, but their messages are not
        // read. The code is read before the message because many drivers give columns only in
        // rising order.
        if (altered || indicator == SQL_NULL_DATA || !IsAlteringWarning(code)) continue;
        char16_t message[1024] = {};
        SQLLEN length = 0;
        statement.Check(SQLGetData(handle, 3, SQL_C_WCHAR, message, sizeof message, &length),
                        "the ODBC driver could not read a warning of the server's");
        // SQLGetData counts bytes, not characters: a length of 60 is 30 units. NULL and an unknown
        // total are negative and give an empty text; a longer message is cut to 1023 units.
        const std::size_t units =
            length < 0 ? 0
                       : std::min<std::size_t>(static_cast<std::size_t>(length) / sizeof(char16_t),
                                               std::size(message) - 1);
        altered =
            "[" + std::to_string(code) + "] " + Utf16ToUtf8(std::u16string_view(message, units));
    }
    SQLFreeStmt(handle, SQL_CLOSE);
    return altered;
}

}  // namespace levelizer::database
