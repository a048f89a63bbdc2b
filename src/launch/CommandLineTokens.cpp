/*
 * Splits the argument text into tokens and finds where the values of switches stand. Splitting and
 * position lookup run the same scanner with different callbacks, so an index taken from the token
 * list fits the positions read from the text, provided both calls get the same text and limit. The
 * switch lookups work on the finished token list.
 */
#include "launch/CommandLineTokens.h"

namespace levelizer {

namespace {

// One pass over the text; `onCharacter(tokenIndex, position)` is told of every character that
// joins a token, and `onNewToken()` before each token starts.
template <typename NewToken, typename Character>
void ScanTokens(std::string_view text, std::size_t maxTokens, NewToken onNewToken,
                Character onCharacter) {
    bool insideQuotes = false;
    bool inToken = false;
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"') {
            insideQuotes = !insideQuotes;
            continue;
        }
        if ((c == ' ' || c == '\t') && !insideQuotes) {
            inToken = false;
            continue;
        }
        if (!inToken) {
            // Tested only where a further token would begin, so the last token kept is still read
            // to its end.
            if (count == maxTokens) return;
            onNewToken();
            ++count;
            inToken = true;
        }
        onCharacter(count - 1, pos);
    }
}

}  // namespace

std::vector<std::string> TokeniseCommandLine(std::string_view text, std::size_t maxTokens) {
    std::vector<std::string> tokens;
    ScanTokens(
        text, maxTokens, [&] { tokens.emplace_back(); },
        [&](std::size_t, std::size_t pos) { tokens.back().push_back(text[pos]); });
    return tokens;
}

std::vector<std::size_t> TokenCharacterPositions(std::string_view text,
                                                 const std::vector<std::size_t>& indexes,
                                                 std::size_t maxTokens) {
    std::vector<std::size_t> positions;
    // Token numbers never fall during the scan, so this only moves forward, which is why the
    // indexes must ascend. With indexes 1 and 3 it leaves 1 as soon as token 2 begins.
    std::size_t next = 0;  // the first wanted index not yet passed
    ScanTokens(
        text, maxTokens, [] {},
        [&](std::size_t token, std::size_t pos) {
            while (next < indexes.size() && indexes[next] < token) ++next;
            if (next < indexes.size() && indexes[next] == token) positions.push_back(pos);
        });
    return positions;
}

std::vector<std::size_t> SwitchValuePositions(const std::vector<std::string>& tokens,
                                              std::string_view name) {
    std::vector<std::size_t> positions;
    if (tokens.size() < 2) return positions;
    // The last token is not tried as a switch, since no value follows it. A value is itself tried
    // as a switch: "/P /P x" yields 1 and 2 for P.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
        if (IsSwitchToken(tokens[i]) && std::string_view(tokens[i]).substr(1) == name)
            positions.push_back(i + 1);
    return positions;
}

std::vector<std::size_t> PasswordValuePositions(const std::vector<std::string>& tokens) {
    return SwitchValuePositions(tokens, "P");
}

}  // namespace levelizer
