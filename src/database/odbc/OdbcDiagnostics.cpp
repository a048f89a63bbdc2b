#include "database/odbc/OdbcDiagnostics.h"

#include <sqlext.h>

#include <algorithm>
#include <cctype>

#include "database/odbc/OdbcText.h"
#include "platform/Error.h"

namespace levelizer::database {

namespace {

constexpr std::string_view kMasked = "********";

std::string Doubled(std::string_view text, char c) {
    std::string out;
    for (char ch : text) {
        out.push_back(ch);
        if (ch == c) out.push_back(ch);
    }
    return out;
}

void ReplaceAll(std::string& text, std::string_view secret) {
    if (secret.empty()) return;
    for (std::size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + kMasked.size()))
        text.replace(at, secret.size(), kMasked);
}

bool StartsWithKeyword(std::string_view text, std::size_t at, std::string_view keyword) {
    if (at + keyword.size() > text.size()) return false;
    for (std::size_t i = 0; i < keyword.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != keyword[i]) return false;
    return true;
}

// A connection string that a driver echoes may hold a password that is not the one the
// properties gave (an "odbc:" string carries its own): mask every PWD value.
void MaskPasswordKeywords(std::string& text) {
    static constexpr std::string_view kKeyword = "pwd=";
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!StartsWithKeyword(text, at, kKeyword)) continue;
        if (at > 0 && std::isalnum(static_cast<unsigned char>(text[at - 1]))) continue;
        const std::size_t begin = at + kKeyword.size();
        std::size_t end = begin;
        if (end < text.size() && text[end] == '{') {
            ++end;
            while (end < text.size()) {
                if (text[end] == '}') {
                    if (end + 1 < text.size() && text[end + 1] == '}') {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
        } else {
            while (end < text.size() && text[end] != ';') ++end;
        }
        text.replace(begin, end - begin, kMasked);
        at = begin + kMasked.size() - 1;
    }
}

}  // namespace

SecretMask::SecretMask(std::string secret) {
    if (secret.empty()) return;
    std::string quoted = Doubled(secret, '}');
    if (quoted != secret) secrets_.push_back(std::move(quoted));
    secrets_.push_back(std::move(secret));
}

std::string SecretMask::Apply(std::string text) const {
    for (const auto& secret : secrets_) ReplaceAll(text, secret);
    MaskPasswordKeywords(text);
    return text;
}

std::string DiagnosticRecords(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::string records;
    if (handle == SQL_NULL_HANDLE) return "(no handle to ask for a diagnostic)";
    std::u16string message(512, u'\0');
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLRETURN result = SQLGetDiagRecW(handleType, handle, record, state, &native,
                                          reinterpret_cast<SQLWCHAR*>(message.data()),
                                          static_cast<SQLSMALLINT>(message.size()), &length);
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
        AppendUtf16AsUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(state), 5),
                          records);
        records += "] ";
        const auto textLength = std::min<std::size_t>(
            static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), message.size() - 1);
        AppendUtf16AsUtf8(std::u16string_view(message.data(), textLength), records);
    }
    if (records.empty()) return "(the driver gave no diagnostic)";
    return records;
}

Error OdbcError(std::string_view what, SQLSMALLINT handleType, SQLHANDLE handle,
                const SecretMask& mask) {
    return Error(Error::kDatabase,
                 mask.Apply(std::string(what) + ": " + DiagnosticRecords(handleType, handle)));
}

void ThrowOdbcError(std::string_view what, SQLSMALLINT handleType, SQLHANDLE handle,
                    const SecretMask& mask) {
    throw OdbcError(what, handleType, handle, mask);
}

}  // namespace levelizer::database
