// The password of the user-and-password login goes to the database and nowhere else: not to a
// file the run leaves (status, log, database, journal, temporary files), not to stdout or
// stderr, and not, once the program has started, to its arguments as every local user can
// read them in /proc.

#include <filesystem>
#include <fstream>
#include <thread>

#include "BinaryRun.h"

namespace levelizer::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Recognisable, and without a blank, so that it stays one argument and one token.
const std::string kSecret = "Zq7#Secret-Pw!42";

std::optional<std::string> OdbcDriver(const std::string& library) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/usr/lib", error)) {
        const fs::path candidate = entry.path() / "odbc" / library;
        if (fs::exists(candidate, error)) return candidate.string();
    }
    return std::nullopt;
}

class Secrets : public BinaryRun {
protected:
    void SetUp() override {
        Exec("CREATE TABLE Src (Code VARCHAR(30), ParentCode VARCHAR(30))");
        Exec("INSERT INTO Src VALUES ('A', NULL), ('B', 'A'), ('C', 'B')");
        Exec("CREATE TABLE Empty (Code VARCHAR(30), ParentCode VARCHAR(30))");
        Exec(OutputTable(3));
        // A private driver list (SQLite and FreeTDS where installed) and temporary folder.
        std::ofstream ini(Folder() + "/odbcinst.ini");
        if (auto driver = OdbcDriver("libsqlite3odbc.so"))
            ini << "[SQLite3]\nDriver=" << *driver << "\n";
        if (auto driver = OdbcDriver("libtdsodbc.so"))
            ini << "[FreeTDS]\nDriver=" << *driver << "\n";
        std::ofstream(Folder() + "/odbc.ini");
        std::ofstream(Folder() + "/freetds.conf") << "[global]\n";
        fs::create_directory(Folder() + "/tmp");
    }

    ProcessOutcome RunWith(const Switches& changes) {
        ProcessStart start = Start(changes);
        for (const auto& [name, value] :
             std::map<std::string, std::string>{{"ODBCSYSINI", Folder()},
                                                {"ODBCINSTINI", "odbcinst.ini"},
                                                {"ODBCINI", Folder() + "/odbc.ini"},
                                                {"FREETDSCONF", Folder() + "/freetds.conf"},
                                                {"TMPDIR", Folder() + "/tmp"},
                                                {"SQLITE_TMPDIR", Folder() + "/tmp"}})
            start.environment[name] = value;
        start.environment["TDSDUMP"] = std::nullopt;
        BackgroundProcess process(start);
        return Finish(process);
    }

    // Every file under the run's folder that holds the password, by name.
    std::vector<std::string> FilesWithTheSecret() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(Folder())) {
            if (!entry.is_regular_file()) continue;
            if (ReadFileBytes(entry.path().string()).value_or("").find(kSecret) !=
                std::string::npos)
                found.push_back(entry.path().filename().string());
        }
        return found;
    }
};

TEST_F(Secrets, ThePasswordReachesNoFileAndNoOutputWhateverTheRunDoes) {
    const Switches login = {{"/T", "False"}, {"/U", "planner"}, {"/P", kSecret}};
    struct Case {
        const char* what;
        Switches changes;
    } cases[] = {
        {"a successful run with a trusted login", {{"/U", "planner"}, {"/P", kSecret}}},
        {"a login that SQLite cannot check", login},
        {"a login through ODBC", {login[0], login[1], login[2], {"/S", "odbc:Driver=SQLite3"}}},
        {"a login through an ODBC driver that is not there",
         {login[0], login[1], login[2], {"/S", "odbc:Driver=NoSuchDriver"}}},
        {"a SQL Server that refuses the connection",
         {login[0], login[1], login[2], {"/S", "127.0.0.1,1"}, {"/D", "Planning"}}},
        {"a SQL Server password that cannot be passed",
         {login[0], login[1], {"/P", kSecret + "}"}, {"/S", "127.0.0.1,1"}}},
        {"the password taken for a switch", {{"/P", "-" + kSecret}}},
        {"a depth that is not a number", {{"/P", kSecret}, {"/l", "abc"}}},
        {"an output table that is not there", {{"/P", kSecret}, {"/o", "Missing"}}},
        {"an empty input table", {{"/P", kSecret}, {"/i", "Empty"}}},
        {"a status folder that is not there", {{"/P", kSecret}, {"/N", Folder() + "/no/@42"}}},
        {"a depth out of range", {{"/P", kSecret}, {"/l", "40000"}}},
        {"a row the output refuses", {{"/P", kSecret}, {"/o", "Refusing"}}},
    };
    std::string refusing = OutputTable(3);
    refusing.replace(refusing.find("Dst"), 3, "Refusing");
    refusing.insert(refusing.size() - 1, ", CHECK (Code <> 'C')");
    Exec(refusing);
    int succeeded = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessOutcome outcome = RunWith(c.changes);
        if (outcome.Exited(0)) ++succeeded;
        EXPECT_FALSE(Contains(outcome.out + outcome.err, kSecret)) << outcome.err;
        EXPECT_EQ(FilesWithTheSecret(), std::vector<std::string>{});
        // Each run starts from an empty output table, so that a later run may succeed too.
        Exec("DELETE FROM Dst");
    }
    EXPECT_GE(succeeded, 2) << "the successful roads were not taken";
}

// The diagnostic records of a stderr line, split where the records are joined.
std::vector<std::string> Records(const std::string& line) {
    std::vector<std::string> records;
    std::size_t start = 0;
    for (std::size_t at; (at = line.find("; [", start)) != std::string::npos; start = at + 2)
        records.push_back(line.substr(start, at - start));
    records.push_back(line.substr(start));
    return records;
}

// A password that is a word or a few letters of a driver's own message: what reaches stderr
// must not show where it stands in that message (as "Un********" would for "able").
TEST_F(Secrets, APasswordInsideTheDriversOwnWordsIsNotPointedAt) {
    struct Case {
        const char* server;
        const char* driverWords;  // a part of that driver's message, to know the road was taken
        std::vector<std::string> passwords;
    } cases[] = {
        {"odbc:Driver=NoSuchDriver", "Can't open lib", {"found", "o", "lib", "file not"}},
        {"127.0.0.1,1", "Unable to connect", {"able", "x", "connect", "a"}},
    };
    for (const auto& c : cases) {
        if (std::string(c.server).find("odbc:") != 0 && !OdbcDriver("libtdsodbc.so")) continue;
        // The road with a password the message cannot hold shows the driver's words.
        ProcessOutcome plain =
            RunWith({{"/T", "False"}, {"/U", "planner"}, {"/P", kSecret}, {"/S", c.server}});
        ASSERT_TRUE(Contains(plain.err, c.driverWords)) << plain.err;
        for (const auto& password : c.passwords) {
            SCOPED_TRACE(c.server + std::string(" with the password ") + password);
            ProcessOutcome outcome =
                RunWith({{"/T", "False"}, {"/U", "planner"}, {"/P", password}, {"/S", c.server}});
            EXPECT_TRUE(outcome.Exited(1)) << outcome.err;
            EXPECT_FALSE(Contains(outcome.err, "*")) << outcome.err;
            // Record by record, the driver's text is either the same as on the plain road or
            // withheld whole; at least one holds the password, so at least one is withheld.
            const auto records = Records(outcome.err);
            const auto plainRecords = Records(plain.err);
            ASSERT_EQ(records.size(), plainRecords.size()) << outcome.err;
            int withheld = 0;
            for (std::size_t i = 0; i < records.size(); ++i) {
                if (records[i] == plainRecords[i]) continue;
                EXPECT_TRUE(Contains(records[i], "(the text is withheld")) << records[i];
                ++withheld;
            }
            EXPECT_GE(withheld, 1) << outcome.err;
        }
    }
}

// Windows keeps a process's command line as it was written (see the manual): nothing to test.
#ifndef _WIN32
// The run waits on a locked database, which keeps it alive long enough to be looked at.
TEST_F(Secrets, ThePasswordIsGoneFromTheProcessArgumentsOnceItHasStarted) {
    SqliteHolder holder(db_.Path());
    holder.Exec("BEGIN EXCLUSIVE");
    BackgroundProcess process(Start({{"/U", "planner"}, {"/P", kSecret}}));

    // Until the program has wiped them, the arguments may still show the password; the wipe
    // comes before the run, so it is done well before the lock is given up.
    std::string arguments;
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
        arguments = ProcessCommandLine(process.Pid());
        if (Contains(arguments, std::string(kSecret.size(), '*'))) break;
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(process.Running()) << "the run ended before its arguments could be read";
    EXPECT_FALSE(Contains(arguments, kSecret));
    EXPECT_TRUE(Contains(arguments, std::string(kSecret.size(), '*')))
        << "the password's place was not found in the arguments";
    // Everything else stays readable for the tools that list processes.
    EXPECT_TRUE(Contains(arguments, std::string("/P") + '\0')) << "an argument was changed";
    EXPECT_TRUE(Contains(arguments, std::string("hierarchy.db") + '\0'));

    holder.Exec("COMMIT");
    ExpectSuccess(Finish(process));
}
#endif  // _WIN32

}  // namespace
}  // namespace levelizer::e2e
