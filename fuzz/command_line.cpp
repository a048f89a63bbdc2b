// Command lines, as the host writes them and as nobody should: the arguments of the process are
// put back together into the argument text, the password is wiped from them, and the form reads
// the text, applies its switches, gathers the settings and starts a (fake) run, with a
// recording user interface instead of message boxes. Whatever the input, nothing crashes, no
// error but the program's own escapes, and these hold:
// - the tokens are at most 28, none empty, none with a double quote, and each of their
//   characters stands in the text where TokenCharacterPositions says;
// - tokens put back together as arguments tokenise to the same tokens;
// - arguments without quotes tokenise to themselves;
// - wiping leaves every argument's length and every token but the password values as they
//   were, and turns every character of those into "*" (but a blank between two arguments,
//   which lies in neither); in an S value only the connection string's password values;
// - a password value shows in no message box and no error text.
//
// Input: the process's arguments, separated by NUL bytes (as they lie in memory).

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database/SecretMask.h"
#include "launch/ArgumentText.h"
#include "launch/CommandLineTokens.h"
#include "launch/frmMain.h"
#include "platform/Error.h"
#include "platform/RecordingUserInterface.h"
#include "platform/TextConversions.h"

namespace {

using namespace levelizer;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

// A folder of the fuzzer's own, for the status files that a load may write.
char gFolder[] = "/tmp/levelizer-fuzz-XXXXXX";

// The working folder is that folder while it lives, and what it was before afterwards (so that
// libFuzzer's own relative paths keep their meaning).
class InFuzzFolder {
public:
    InFuzzFolder() : back_(open(".", O_RDONLY | O_DIRECTORY)) {
        if (back_ < 0 || chdir(gFolder) != 0) std::abort();
    }
    ~InFuzzFolder() {
        if (fchdir(back_) != 0) std::abort();
        close(back_);
    }
    InFuzzFolder(const InFuzzFolder&) = delete;
    InFuzzFolder& operator=(const InFuzzFolder&) = delete;

private:
    int back_;
};

void CheckTokens(std::string_view text) {
    const std::vector<std::string> tokens = TokeniseCommandLine(text);
    if (tokens.size() > kMaxCommandLineTokens) Fail("more tokens than the limit");
    std::string characters;
    for (const auto& token : tokens) {
        if (token.empty()) Fail("an empty token");
        if (token.find('"') != std::string::npos) Fail("a quote in a token");
        characters += token;
    }
    std::vector<std::size_t> all(tokens.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    const std::vector<std::size_t> positions = TokenCharacterPositions(text, all);
    if (positions.size() != characters.size()) Fail("positions and characters differ in number");
    for (std::size_t k = 0; k < positions.size(); ++k) {
        if (k > 0 && positions[k] <= positions[k - 1]) Fail("positions out of order");
        if (text[positions[k]] != characters[k]) Fail("a position names another character");
    }

    // The limit only cuts: without it the same tokens come first.
    const std::vector<std::string> unlimited = TokeniseCommandLine(text, kNoLimit);
    if (unlimited.size() < tokens.size() ||
        !std::equal(tokens.begin(), tokens.end(), unlimited.begin()))
        Fail("the limit changes tokens");
    if (tokens.size() < kMaxCommandLineTokens && unlimited.size() != tokens.size())
        Fail("tokens lost below the limit");

    std::vector<std::string_view> asArguments(tokens.begin(), tokens.end());
    if (TokeniseCommandLine(RebuildArgumentText(asArguments).text) != tokens)
        Fail("tokens as arguments do not tokenise to themselves");

    for (std::size_t p : PasswordValuePositions(tokens))
        if (p == 0 || p >= tokens.size() || (tokens[p - 1] != "/P" && tokens[p - 1] != "-P"))
            Fail("a password position follows no P switch");
}

void CheckArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    const ArgumentText rebuilt = RebuildArgumentText(views);
    if (rebuilt.starts.size() != arguments.size()) Fail("one start per argument");
    for (std::size_t i = 0; i < arguments.size(); ++i)
        if (rebuilt.text.compare(rebuilt.starts[i], arguments[i].size(), arguments[i]) != 0)
            Fail("an argument is not where its start says");

    bool plain = arguments.size() <= kMaxCommandLineTokens;
    for (const auto& a : arguments) plain = plain && !a.empty() && a.find('"') == std::string::npos;
    if (plain && TokeniseCommandLine(rebuilt.text) != arguments)
        Fail("arguments without quotes do not tokenise to themselves");

    // Wipe a copy laid out as argv is: the program's name first.
    std::vector<std::string> memory = arguments;
    memory.insert(memory.begin(), "levelizer");
    std::vector<char*> argv;
    for (auto& m : memory) argv.push_back(m.data());
    argv.push_back(nullptr);
    const std::size_t wiped = WipePasswordArguments(static_cast<int>(memory.size()), argv.data());

    const std::vector<std::string> before = TokeniseCommandLine(rebuilt.text, kNoLimit);
    const std::vector<std::size_t> secret = PasswordValuePositions(before);
    const std::vector<std::size_t> servers = SwitchValuePositions(before, "S");
    std::vector<std::string_view> wipedViews(memory.begin() + 1, memory.end());
    const std::vector<std::string> after =
        TokeniseCommandLine(RebuildArgumentText(wipedViews).text, kNoLimit);
    if (after.size() != before.size()) Fail("wiping changes the tokens");
    std::size_t secretCharacters = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const bool isSecret = std::binary_search(secret.begin(), secret.end(), i);
        if (isSecret) {
            secretCharacters += before[i].size();
            // A blank that the rebuild put between two arguments can join a quoted token; it
            // is in no argument, so it is the one character that stays.
            if (after[i].size() != before[i].size()) Fail("wiping changes a password's length");
            for (std::size_t k = 0; k < after[i].size(); ++k)
                if (after[i][k] != '*' && !(after[i][k] == ' ' && before[i][k] == ' '))
                    Fail("a password is not wiped");
        } else {
            // An S value keeps all but the password values of its connection string. Those
            // count as wiped whether or not the wipe changed them: a value that is all "*"
            // already (a command line the program wiped once) reads the same afterwards.
            const bool isServer = std::binary_search(servers.begin(), servers.end(), i);
            std::vector<bool> inPassword(before[i].size(), false);
            if (isServer) {
                for (const auto& range : database::PasswordValueRanges(before[i])) {
                    secretCharacters += range.end - range.begin;
                    for (std::size_t k = range.begin; k < range.end; ++k) inPassword[k] = true;
                }
            }
            if (after[i] == before[i]) continue;
            if (!isServer || after[i].size() != before[i].size())
                Fail("wiping changes a token that is no password");
            for (std::size_t k = 0; k < before[i].size(); ++k) {
                const bool kept = after[i][k] == before[i][k];
                if (!inPassword[k] && !kept) Fail("wiping changes an S value beyond its passwords");
                if (inPassword[k] && after[i][k] != '*' && !(kept && before[i][k] == ' '))
                    Fail("a password of an S value is not wiped");
            }
        }
    }
    for (std::size_t i = 0; i < arguments.size(); ++i)
        if (memory[i + 1].size() != arguments[i].size()) Fail("wiping changes a length");
    if (wiped > secretCharacters) Fail("wiping counts other characters");
}

// A character that none of the program's own texts holds (they are plain words, numbers,
// quotes, parentheses and "*" masks), so a text that holds one came from a setting.
bool IsUnusual(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || u < 0x20 ||
           std::string_view("#$%^&|~!?=+`{}<>").find(c) != std::string_view::npos;
}

// The values of the P switches that may be looked for in messages and error texts: a value
// without blanks, with an unusual character, that stands in no other token cannot reach them
// except as a leak.
std::vector<std::string> RecognisableSecrets(const std::vector<std::string>& tokens) {
    const std::vector<std::size_t> secret = PasswordValuePositions(tokens);
    std::vector<std::string> found;
    for (std::size_t p : secret) {
        const std::string& value = tokens[p];
        if (value.size() < 3 || value.find_first_of(" \t") != std::string::npos ||
            std::none_of(value.begin(), value.end(), IsUnusual))
            continue;
        // Messages show the tokens they name quoted, and a long one shortened with "...", so a
        // value that another token brings in in either form (the token /P_xN quoted as
        // '/P_xN' holds xN'; a long value of N cut to '===...' holds =...) is no leak either.
        bool elsewhere = false;
        for (std::size_t i = 0; i < tokens.size() && !elsewhere; ++i)
            elsewhere = !std::binary_search(secret.begin(), secret.end(), i) &&
                        (("'" + tokens[i] + "'").find(value) != std::string::npos ||
                         QuotedForMessage(tokens[i]).find(value) != std::string::npos);
        if (!elsewhere) found.push_back(value);
    }
    return found;
}

bool Mentions(const std::string& text, const std::vector<std::string>& secrets) {
    for (const auto& s : secrets)
        if (text.find(s) != std::string::npos) return true;
    return false;
}

// The status file a form would write: safe only when it is a plain name in the working folder,
// which is a folder of the fuzzer's own.
bool IsLocalFileName(const std::string& path) {
    return !path.empty() && path.find('/') == std::string::npos && path != "." && path != ".." &&
           path.size() < 200;
}

void CheckForm(const std::string& text, bool runSucceeds) {
    static ScopedRecordingUserInterface* ui = new ScopedRecordingUserInterface;
    (*ui)->messages.clear();

    const std::vector<std::string> tokens = TokeniseCommandLine(text);
    const std::vector<std::string> secrets = RecognisableSecrets(tokens);

    bool ran = false;
    RunSettings seen;
    auto runner = [&](const RunSettings& s) {
        ran = true;
        seen = s;
        return runSucceeds;
    };

    frmMain probe(text, runner);
    probe.SetProgramEnder([](int) {});
    std::string errorText;
    bool stopped = false;
    try {
        probe.GetCommandLine();
    } catch (const Error& e) {
        errorText = e.what();
        stopped = true;
    }
    if (tokens.size() < 2 && (probe.switchApplied || !(*ui)->messages.empty()))
        Fail("fewer than two tokens applied something");
    for (const auto& m : (*ui)->messages) {
        if (m.caption != "Trevolan - Levelizer") Fail("a message box with another caption");
        if (m.text.rfind("Wrong argument in commandline: ", 0) != 0) Fail("an unexpected message");
        if (Mentions(m.text, secrets)) Fail("a password in a message box");
    }
    if (Mentions(errorText, secrets)) Fail("a password in an error text");
    if (stopped) return;

    if (!probe.switchApplied || IsLocalFileName(probe.statusFile) || probe.statusFile.empty()) {
        // The whole load: no status file, or one in the fuzzer's folder, which goes again.
        const InFuzzFolder inFolder;
        (*ui)->messages.clear();
        frmMain form(text, runner);
        form.SetProgramEnder([](int) {});
        try {
            const int status = form.Form_Load();
            if (form.switchApplied) {
                if (!ran) Fail("a command line with switches did not run");
                if ((status == 0) != runSucceeds) Fail("the exit status hides the outcome");
                if (seen.Password != form.TxtPassword) Fail("the run lost the password");
                if (seen.StatusFile != form.statusFile) Fail("the run lost the status file");
            } else if (ran || status == 0) {
                Fail("a command line without switches ran");
            }
        } catch (const Error& e) {
            if (ran) Fail("an error after the run");
            // A conversion error, or settings left out (the status file among them).
            if (e.Number() != Error::kTypeMismatch && e.Number() != Error::kOverflow &&
                e.Number() != Error::kInvalidArgument && e.Number() != Error::kFileAccess)
                Fail("gathering fails with an unexpected error");
            if (Mentions(e.what(), secrets)) Fail("a password in an error text");
        }
        for (const auto& m : (*ui)->messages)
            if (Mentions(m.text, secrets)) Fail("a password in a message box");
        if (!form.statusFile.empty()) unlink(form.statusFile.c_str());
    } else {
        try {
            const RunSettings s = probe.GatherRunSettings();
            if (s.Password != probe.TxtPassword) Fail("gathering lost the password");
        } catch (const Error& e) {
            if (e.Number() != Error::kTypeMismatch && e.Number() != Error::kOverflow)
                Fail("gathering fails with an unexpected error");
            if (Mentions(e.what(), secrets)) Fail("a password in an error text");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Status files that a load may write land in a folder of the fuzzer's own; each is removed
    // right after its load, and the folder when the fuzzer ends.
    if (mkdtemp(gFolder) == nullptr) std::abort();
    std::atexit([] { rmdir(gFolder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;  // the host's command lines are short; long ones only slow this
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckTokens(input);

    std::vector<std::string> arguments;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= input.size(); ++i) {
        if (i == input.size() || input[i] == '\0') {
            if (i > start || i < input.size())
                arguments.emplace_back(input.substr(start, i - start));
            start = i + 1;
        }
    }
    if (arguments.size() > 64) return 0;
    CheckArguments(arguments);

    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    CheckForm(RebuildArgumentText(views).text, size % 2 == 0);
    return 0;
}
