#include "launch/ArgumentText.h"

#include <algorithm>
#include <limits>

#include "database/SecretMask.h"
#include "launch/CommandLineTokens.h"

namespace levelizer {

ArgumentText RebuildArgumentText(const std::vector<std::string_view>& arguments) {
    ArgumentText result;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if (i > 0) result.text.push_back(' ');
        bool quoted = argument.empty() || argument.find_first_of(" \t") != std::string_view::npos;
        if (quoted) result.text.push_back('"');
        result.starts.push_back(result.text.size());
        result.text.append(argument);
        if (quoted) result.text.push_back('"');
    }
    return result;
}

ArgumentText RebuildArgumentText(int argc, const char* const* argv) {
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return RebuildArgumentText(arguments);
}

std::string_view TextAfterProgramName(std::string_view commandLine) {
    std::size_t end;
    if (!commandLine.empty() && commandLine.front() == '"') {
        end = commandLine.find('"', 1);
        end = end == std::string_view::npos ? commandLine.size() : end + 1;
    } else {
        end = std::min(commandLine.find_first_of(" \t"), commandLine.size());
    }
    const std::size_t start = commandLine.find_first_not_of(" \t", end);
    return start == std::string_view::npos ? std::string_view() : commandLine.substr(start);
}

std::size_t WipePasswordArguments(int argc, char** argv) {
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    ArgumentText rebuilt = RebuildArgumentText(arguments);

    // Without the token limit: a value past it is never used, but it is still a secret.
    constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
    std::vector<std::string> tokens = TokeniseCommandLine(rebuilt.text, kNoLimit);

    // The text positions of every secret character: the whole of each P value, and the
    // password values inside each S value (an "odbc:" connection string may carry its own).
    std::vector<std::size_t> secret =
        TokenCharacterPositions(rebuilt.text, PasswordValuePositions(tokens), kNoLimit);
    for (std::size_t token : SwitchValuePositions(tokens, "S")) {
        const std::vector<std::size_t> positions =
            TokenCharacterPositions(rebuilt.text, {token}, kNoLimit);
        for (const auto& range : database::PasswordValueRanges(tokens[token]))
            for (std::size_t at = range.begin; at < range.end; ++at)
                secret.push_back(positions[at]);
    }

    std::size_t wiped = 0;
    // A token can draw on several arguments (quotes inside them join their neighbours), so
    // every character is traced back to the argument it came from.
    for (std::size_t pos : secret) {
        auto after = std::upper_bound(rebuilt.starts.begin(), rebuilt.starts.end(), pos);
        if (after == rebuilt.starts.begin()) continue;
        std::size_t index = static_cast<std::size_t>(after - rebuilt.starts.begin()) - 1;
        std::size_t offset = pos - rebuilt.starts[index];
        // A blank between arguments or a quote added by the rebuild belongs to no argument.
        if (offset >= arguments[index].size()) continue;
        argv[index + 1][offset] = '*';
        ++wiped;
    }
    return wiped;
}

}  // namespace levelizer
