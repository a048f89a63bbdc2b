/*
 * Recognises a command line that asks for help or the version, builds the text that answers it and
 * writes such a text to a stream. The lookup returns the text without printing it, and the writer
 * turns the outcome of the printing into an exit status. The help is worded once with forward
 * slashes and then adapted to the platform's own path form before it is returned.
 */
#include "launch/TerminalAnswer.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "launch/CommandLineTokens.h"
#include "launch/ProjectVersion.h"
#include "platform/PathExamples.h"

namespace levelizer {

std::optional<std::string> TerminalAnswerFor(std::string_view argumentText) {
    const std::vector<std::string> tokens = TokeniseCommandLine(argumentText);
    // An empty command line ends here too, and so does "--help" followed by anything else. Quotes
    // are already gone, so a quoted "--help" still counts.
    if (tokens.size() != 1) return std::nullopt;
    const std::string& token = tokens.front();
    if (token == "--help" || token == "-h" || token == "/?") return HelpText();
    if (token == "--version") return VersionText();
    return std::nullopt;
}

int WriteTerminalAnswer(const std::string& answer, std::FILE* out, std::FILE* err) {
    // Cleared so that a value left by an earlier call is not reported as the reason for this
    // failure.
    errno = 0;
    // The order matters: fwrite may only fill the stream's buffer, so a full disk can first show
    // at the flush. The last test also catches an error the stream already carried.
    const bool written = std::fwrite(answer.data(), 1, answer.size(), out) == answer.size() &&
                         std::fflush(out) == 0 && std::ferror(out) == 0;
    if (written) return 0;
    // Copied at once, because later library calls may change errno. It can still be 0 after a
    // failure, hence the general wording below.
    const int reason = errno;
    std::fprintf(err, "Levelizer: error: the text could not be written to standard output: %s\n",
                 reason != 0 ? std::strerror(reason) : "write error");
    return 1;
}

namespace {

// Where a person finds the manual: a page for man on Linux, a text file beside the program on
// Windows, which has no manual pages.
#ifdef _WIN32
constexpr std::string_view kManual =
    "The manual: levelizer.txt beside levelizer.exe (\"Levelizer manual\" in the Start menu).\n";
#else
constexpr std::string_view kManual =
    "The manual: man levelizer (man -l man/levelizer.1 in the source tree).\n";
#endif

// The help's folder/@number, folder/TRVLnumber.txt and ./@1 in this system's own form.
std::string WithPlatformPaths(std::string text) {
    // The search resumes behind the inserted text, so a replacement that contains "./@1" itself is
    // not replaced again without end.
    for (std::size_t at = 0; (at = text.find("./@1", at)) != std::string::npos;
         at += kHereStatusSwitch.size())
        text.replace(at, 4, kHereStatusSwitch);
    // Offset 6 is the slash after the six letters of "folder"; only that character is exchanged.
    // Resuming there moves past the word, so the loop also ends where the separator stays "/".
    for (std::size_t at = 0; (at = text.find("folder/", at)) != std::string::npos; at += 6)
        text.replace(at + 6, 1, kFolderSeparator);
    return text;
}

}  // namespace

// The path replacement runs over the whole text, the manual line included, so any new sentence
// with "folder/" or "./@1" in it is changed as well. The manual line is made a std::string first
// because a string_view cannot be added directly to a literal.
std::string HelpText() {
    return WithPlatformPaths(
        "Usage: levelizer /N folder/@number /i input-table /o output-table /n True|False\n"
        "                 /l levels /c child-column[,column] /p parent-column[,column]\n"
        "                 [/d description-column] [/t context-column]\n"
        "                 /S sqlite|odbc:connection-string|server /D database\n"
        "                 /T True|False [/U user /P password]\n"
        "       levelizer --help | -h | /? | --version\n"
        "\n"
        "Balances a parent-child hierarchy of uneven depth from the input table to a fixed\n"
        "number of levels and inserts one row per node into the output table. The outcome\n"
        "is in the status file folder/TRVLnumber.txt (FAILURE or SUCCESS) and the log\n"
        "TRVLnumber.log beside it; the exit status is 0 after a complete run.\n"
        "\n"
        "  /N folder/@number  the status file; the folder ends in its own separator\n"
        "  /i table           the input table\n"
        "  /o table           the output table; it must exist\n"
        "  /n True|False      whether nodes that are the parent of another get a row\n"
        "  /l levels          the number of levels, the node's own included (1 to 10921)\n"
        "  /c column[,column] the child key column(s), in both tables\n"
        "  /p column[,column] the parent key column(s), in both tables\n"
        "  /d column          the description column (optional)\n"
        "  /t column          the context column (optional)\n"
        "  /S database        sqlite, odbc: and a connection string, or a SQL Server name\n"
        "  /D name            the database; with /S sqlite the database file\n"
        "  /T True|False      a trusted login, or the login by /U user and /P password\n"
        "\n"
        "Example:\n"
        "  levelizer /N ./@1 /i Units /o Levels /n True /l 4 /c Code /p ParentCode /S sqlite "
        "/D units.db /T True\n"
        "\n"
        "At a terminal a run ends with a summary and the first records whose parent is\n"
        "missing or whose walk up the parents was cut at the step limit. With the\n"
        "environment variable LEVELIZER_PROBLEMS_CSV=file it writes all of them to that\n"
        "file as CSV.\n"
        "\n" +
        std::string(kManual));
}

// The version macro must expand to a string literal, since it is joined to its neighbours at
// compile time.
std::string VersionText() {
    return "Levelizer " LEVELIZER_PROJECT_VERSION "\n";
}

}  // namespace levelizer
