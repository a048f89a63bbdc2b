// The password inside the process: the form with the real run behind it, message boxes
// recorded, and the diagnostics that the connection writes to stderr caught. Whatever the run
// does, the password stands in no message box, no progress line, no error text, no diagnostic
// and no file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "conversion/RunConversion.h"
#include "database/TempSqliteDb.h"
#include "launch/ArgumentText.h"
#include "launch/frmMain.h"
#include "platform/Error.h"
#include "platform/RecordingUserInterface.h"
#include "portable/TestFolder.h"

namespace levelizer {
namespace {

namespace fs = std::filesystem;

// Unlikely enough that a hit in a search cannot be chance. The variants below, with "}" behind it
// or "-" before it, still contain it whole, so one search for kSecret covers them too.
const std::string kSecret = "Zq7#Secret-Pw!42";

// Reads the bytes untranslated, so databases and text files can be searched alike. A file that
// cannot be opened gives an empty string.
std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Everything written to stderr (fd 2, so C++ streams and C stdio alike) while it lives.
class CapturedStderr {
public:
    explicit CapturedStderr(fs::path file) : file_(std::move(file)) {
        // Flushed before the switch, so that text buffered earlier goes to the real stderr and is
        // not counted as this capture's.
        std::cerr.flush();
        std::fflush(stderr);
        // Keeps the real stderr open under a second descriptor; Restore() needs it to put fd 2
        // back.
        saved_ = dup(2);
        const int fd = open(file_.string().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        // After dup2, fd 2 refers to the file by itself, so this descriptor is no longer needed.
        close(fd);
    }
    ~CapturedStderr() { Restore(); }
    // Ends the capture before reading: Restore() flushes both kinds of stream while fd 2 is still
    // the file, so no buffered text is missing. Later output goes to the real stderr.
    std::string Text() {
        Restore();
        return FileBytes(file_);
    }

private:
    void Restore() {
        // A negative saved_ means already restored, which lets the destructor run after Text()
        // without touching fd 2 again.
        if (saved_ < 0) return;
        std::cerr.flush();
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    fs::path file_;
    int saved_ = -1;
};

// Looks one level below /usr/lib, where the folder name depends on the architecture, as in
// /usr/lib/x86_64-linux-gnu/odbc. The result is empty when no such folder holds the library.
std::string OdbcDriver(const std::string& library) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/usr/lib", error))
        if (fs::exists(entry.path() / "odbc" / library, error))
            return (entry.path() / "odbc" / library).string();
    return "";
}

TEST(Secrets, ThePasswordStandsInNoMessageErrorDiagnosticOrFile) {
    // Src is the chain A, B, C. The CHECK on Dst refuses the code C, so a run that reads Src well
    // still fails while writing. Empty has the columns of Src but no rows.
    testing::TempSqliteDb db({
        "CREATE TABLE Src (Code VARCHAR(30), ParentCode VARCHAR(30))",
        "INSERT INTO Src VALUES ('A', NULL), ('B', 'A'), ('C', 'B')",
        "CREATE TABLE Empty (Code VARCHAR(30), ParentCode VARCHAR(30))",
        "CREATE TABLE Dst (Code VARCHAR(30), ParentCode VARCHAR(30), Level_1 VARCHAR(30),"
        " Prefix_1 CHAR(1), Level_2 VARCHAR(30), Prefix_2 CHAR(1), Child_Prefix CHAR(1),"
        " CHECK (Code <> 'C'))",
    });
    const fs::path folder = db.Folder();
    // Each of these streams is a temporary that closes at its semicolon, so the files are complete
    // before the run reads them.
    std::ofstream(folder / "odbcinst.ini")
        << "[SQLite3]\nDriver=" << OdbcDriver("libsqlite3odbc.so")
        << "\n[FreeTDS]\nDriver=" << OdbcDriver("libtdsodbc.so") << "\n";
    std::ofstream(folder / "freetds.conf") << "[global]\n";
    std::ofstream(folder / "odbc.ini");
    // Points unixODBC and FreeTDS at the files above, so the machine's own configuration has no
    // say. ODBCSYSINI names the folder and ODBCINSTINI the file in it.
    testing::SetEnvironmentVariable("ODBCSYSINI", folder.string());
    testing::SetEnvironmentVariable("ODBCINSTINI", "odbcinst.ini");
    testing::SetEnvironmentVariable("ODBCINI", (folder / "odbc.ini").string());
    testing::SetEnvironmentVariable("FREETDSCONF", (folder / "freetds.conf").string());
    testing::SetEnvironmentVariable("TDSDUMP", std::nullopt);

    // Each case is appended to these arguments. A case that repeats a switch, such as /l abc after
    // /l 3, counts on the later value being the one used.
    const std::vector<std::string> base = {"/N", folder.string() + "/@5",
                                           "/i", "Src",
                                           "/o", "Dst",
                                           "/n", "True",
                                           "/l", "3",
                                           "/c", "Code",
                                           "/p", "ParentCode",
                                           "/S", "sqlite",
                                           "/D", db.Path(),
                                           "/U", "planner"};
    const std::vector<std::vector<std::string>> cases = {
        {"/T", "True", "/P", kSecret},                              // a row refused by the output
        {"/T", "False", "/P", kSecret},                             // a login SQLite cannot check
        {"/T", "False", "/P", kSecret, "/S", "127.0.0.1,1"},        // a SQL Server refusing
        {"/T", "False", "/P", kSecret + "}", "/S", "127.0.0.1,1"},  // a password refused
        {"/T", "False", "/P", kSecret, "/S", "odbc:Driver=NoSuchDriver"},
        {"/T", "True", "/P", "-" + kSecret},             // the password taken for a switch
        {"/T", "True", "/P", kSecret, "/l", "abc"},      // gathering fails
        {"/T", "True", "/P", kSecret, "/o", "Missing"},  // no insert command
        {"/T", "True", "/P", kSecret, "/i", "Empty"},    // an empty source
        {"/T", "True", "/P", kSecret, "/N", folder.string() + "/no/@5"},  // no status file
    };
    std::size_t messages = 0;
    std::size_t errors = 0;
    std::size_t diagnosticLines = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& extra = cases[i];
        std::vector<std::string> arguments = base;
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        // The views point into the strings of arguments, which must neither change nor go away
        // while they are in use.
        std::vector<std::string_view> views(arguments.begin(), arguments.end());
        SCOPED_TRACE("case " + std::to_string(i));

        ScopedRecordingUserInterface ui;
        std::string errorText;
        std::string diagnostics;
        {
            // Starts before the form is built, so that diagnostics from its construction are
            // caught as well.
            CapturedStderr captured(folder / "stderr.txt");
            frmMain form(RebuildArgumentText(views).text, RunConversion);
            // Replaces the ending of the program with nothing, so that the test process goes on to
            // the checks and the next case.
            form.SetProgramEnder([](int) {});
            try {
                form.Form_Load();
            } catch (const Error& e) {
                errorText = e.what();
            }
            diagnostics = captured.Text();
        }
        // Its text is already held in diagnostics and searched there, so the file need not be met
        // again by the folder walk below.
        fs::remove(folder / "stderr.txt");
        messages += ui->messages.size();
        errors += errorText.empty() ? 0 : 1;
        diagnosticLines += diagnostics.empty() ? 0 : 1;

        for (const auto& m : ui->messages) {
            EXPECT_EQ(m.text.find(kSecret), std::string::npos) << m.text;
            EXPECT_EQ(m.caption.find(kSecret), std::string::npos);
        }
        for (const auto& line : ui->progress) EXPECT_EQ(line.find(kSecret), std::string::npos);
        EXPECT_EQ(errorText.find(kSecret), std::string::npos) << errorText;
        EXPECT_EQ(diagnostics.find(kSecret), std::string::npos) << diagnostics;
        // The folder is shared by all cases, so a file left by an earlier case is searched again
        // and can fail under a later case number too.
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                EXPECT_EQ(FileBytes(entry.path()).find(kSecret), std::string::npos) << entry.path();
            }
        }
    }
}

}  // namespace
}  // namespace levelizer
