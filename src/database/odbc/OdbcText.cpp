#include "database/odbc/OdbcText.h"

#include "platform/Error.h"

namespace levelizer::database {

void ThrowNotUtf8(std::string_view what, std::size_t at) {
    throw Error(Error::kInvalidArgument, "the " + std::string(what) +
                                             " is not valid UTF-8 text (at byte " +
                                             std::to_string(at) + ")");
}

std::u16string Utf8ToUtf16(std::string_view text, std::string_view what) {
    std::u16string out;
    out.reserve(text.size());
    if (const std::size_t bad = AppendUtf8AsUtf16(text, out); bad != kValidUtf8)
        ThrowNotUtf8(what, bad);
    return out;
}

}  // namespace levelizer::database
