/*
 * Turns the diagnostics that a failed ODBC call leaves on its handle into one masked text, and
 * that text into an Error. CheckOdbc leads through ThrowOdbcError and OdbcError to
 * DiagnosticRecords. The next ODBC call on the same handle may clear its records, so they have to
 * be read right after the failure.
 */
#include "database/odbc/OdbcDiagnostics.h"

#include "database/odbc/OdbcApi.h"

#include <algorithm>

#include "database/odbc/OdbcText.h"
#include "platform/Error.h"

namespace levelizer::database {

std::string DiagnosticRecords(SQLSMALLINT handleType, SQLHANDLE handle, const SecretMask& mask) {
    std::string records;
    if (handle == SQL_NULL_HANDLE) return "(no handle to ask for a diagnostic)";
    std::u16string message(512, u'\0');
    // Records are numbered from 1, and reading one does not remove it, so the same number can be
    // asked for twice.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLRETURN result = SQLGetDiagRecW(handleType, handle, record, state, &native,
                                          reinterpret_cast<SQLWCHAR*>(message.data()),
                                          static_cast<SQLSMALLINT>(message.size()), &length);
        // The length leaves out the closing NUL: in 512 places 511 characters fit, while a length
        // of 512 needs the second call with 513. The larger buffer then serves the later records.
        if (result == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
            // The text did not fit: ask again for the same record with room for all of it.
            message.assign(static_cast<std::size_t>(length) + 1, u'\0');
            result = SQLGetDiagRecW(handleType, handle, record, state, &native,
                                    reinterpret_cast<SQLWCHAR*>(message.data()),
                                    static_cast<SQLSMALLINT>(message.size()), &length);
        }
        if (!SQL_SUCCEEDED(result)) break;  // SQL_NO_DATA after the last record
        if (!records.empty()) records += "; ";
        records += '[';
        // A SQLSTATE has five characters; the sixth place holds the NUL.
        AppendUtf16AsUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(state), 5),
                          records);
        records += "] ";
        // Keeps the view inside the buffer whatever length the driver reports: a negative one
        // counts as 0, a too long one stops before the last place.
        const auto textLength = std::min<std::size_t>(
            static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), message.size() - 1);
        // Each record on its own: a record withheld for the password leaves the others.
        std::string text;
        AppendUtf16AsUtf8(std::u16string_view(message.data(), textLength), text);
        records += mask.Apply(std::move(text));
    }
    if (records.empty()) return "(the driver gave no diagnostic)";
    return records;
}

Error OdbcError(std::string_view what, SQLSMALLINT handleType, SQLHANDLE handle,
                const SecretMask& mask) {
    return Error(Error::kDatabase,
                 std::string(what) + ": " + DiagnosticRecords(handleType, handle, mask));
}

void ThrowOdbcError(std::string_view what, SQLSMALLINT handleType, SQLHANDLE handle,
                    const SecretMask& mask) {
    throw OdbcError(what, handleType, handle, mask);
}

}  // namespace levelizer::database
