/*
 * Exercises the problem list at two levels: ProblemReport by itself on a linked RunState, then a
 * whole conversion through RunConversionWithReport on a SQLite source. The fixture enters the same
 * six rows for each of its tests, which then call Collect, WriteCsv and Listing in that order.
 * Warnings are checked by pointing the process's stderr descriptor at a temporary file for a
 * while. Files are compared byte for byte, so line endings count as well.
 */
#include "conversion/ProblemReport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "conversion/AddSourceRow.h"
#include "conversion/LinkParents.h"
#include "conversion/RunConversion.h"
#include "database/TempSqliteDb.h"
#include "platform/RecordingUserInterface.h"
#include "portable/TestFolder.h"

namespace levelizer {
namespace {

namespace fs = std::filesystem;
using testing::TempSqliteDb;

// Gives nullopt when the file cannot be opened, so a missing file never compares equal to an empty
// one. Binary mode keeps the "\r\n" endings as they are on disk.
std::optional<std::string> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the process writes to stderr while the object lives.
class StderrCapture {
public:
    StderrCapture() : file_(std::tmpfile()) {
        std::fflush(stderr);
        // Redirecting at descriptor level catches stdio and iostream output alike; the duplicate
        // is the only way back to the real stderr.
        saved_ = dup(STDERR_FILENO);
        dup2(fileno(file_), STDERR_FILENO);
    }
    // Restoring comes first, so that descriptor 2 no longer leads to the temporary file when that
    // file is closed. After a call of Text the restore does nothing.
    ~StderrCapture() {
        Restore();
        std::fclose(file_);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    // Ends the capture: what is written after the first call goes to the real stderr. A second
    // call returns the same text again.
    std::string Text() {
        Restore();
        // The duplicated descriptors share one file offset, which stands at the end after the
        // writes, so reading must go back to the start.
        std::rewind(file_);
        std::string text;
        for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
        return text;
    }

private:
    void Restore() {
        // A negative saved_ marks the descriptor as already put back. Both Text and the destructor
        // come through here, and the saved copy may be closed only once.
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    std::FILE* file_;
    int saved_ = -1;
};

// The sample's rough edges: two units under the missing RND, one under PARTNER, and two task
// forces that name each other.
void RoughEdges(RunState& state) {
    for (const auto& [child, parent] : {std::pair{"CEO", ""},
                                        {"LAB1", "RND"},
                                        {"LAB2", "RND"},
                                        {"JVX", "PARTNER"},
                                        {"TFA", "TFB"},
                                        {"TFB", "TFA"}})
        AddSourceRow(state, child, parent, "", "");
    // Linking waits until all rows are in, because TFA names TFB, which is entered after it.
    LinkParents(state);
}

// Missing parents come before loops, and RND with two units before PARTNER with one. A missing
// parent has no ParentKey and no Path; each loop member counts both members and shows its own way
// round.
const char* const kRoughEdgesCsv =
    "Kind,Context,Key,ParentKey,RecordsAffected,Path\r\n"
    "missing parent,,RND,,2,\r\n"
    "missing parent,,PARTNER,,1,\r\n"
    "loop,,TFA,TFB,2,TFA > TFB > TFA\r\n"
    "loop,,TFB,TFA,2,TFB > TFA > TFB\r\n";

class ProblemReportTest : public ::testing::Test {
protected:
    ProblemReportTest() : folder_({}) { RoughEdges(state_); }
    fs::path In(const std::string& name) const { return folder_.Folder() / name; }

    TempSqliteDb folder_;
    RunState state_{3, false};
};

TEST_F(ProblemReportTest, WritesAllOfThemAndSaysWhereAtTheTerminal) {
    // The file already has content, so the byte comparison below also shows that the list replaces
    // it rather than being appended.
    const fs::path csv = In("problems.csv");
    { std::ofstream(csv) << "an earlier list"; }
    ProblemReport report({csv.string()}, true);
    report.Collect(state_, nullptr);
    report.WriteCsv({In("TRVL1.txt").string()});
    EXPECT_EQ(FileBytes(csv), kRoughEdgesCsv);
    const std::string listing = report.Listing();
    // The closing sentence starts at the last "All". If there were none, rfind would give npos and
    // substr would throw, failing the test.
    EXPECT_EQ(listing.substr(listing.rfind("All")),
              "All 4 problems are in " + csv.string() + ".\n");
}

TEST_F(ProblemReportTest, AFileThatCannotBeWrittenIsSaidAndNothingElseIsTouched) {
    const fs::path status = In("TRVL1.txt");
    const fs::path log = In("TRVL1.log");
    {
        std::ofstream(status) << "SUCCESS";
        std::ofstream(log) << "Levelizer run was successful";
    }
    struct Case {
        fs::path csv;
        const char* said;
    };
    // The first three paths name files handed to WriteCsv below; "./TRVL1.log" spells one
    // differently, so a plain text comparison would miss it. The other two fail on opening: one
    // folder does not exist, and the other path is itself a folder.
    std::vector<Case> cases = {
        {status, "it is the run's own file"},
        {In("./TRVL1.log"), "it is the run's own file"},
        {folder_.File(), "it is the run's own file"},
        {In("no-such-folder/problems.csv"), "could not be written to"},
        {folder_.Folder(), "could not be written to"},
    };
    // Added only where the system lets the test create a link. Its target does not exist, so a
    // write that followed the link would show up as target.csv.
    if (testing::MakeSymbolicLink(In("target.csv"), In("link.csv")))
        cases.push_back({In("link.csv"), "could not be written to"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv.string());
        const auto dbBefore = FileBytes(folder_.File());
        // Away from a terminal the reason goes to stderr.
        StderrCapture err;
        {
            // The report is destroyed before the capture is read, so anything its destructor might
            // say is in the text too.
            ProblemReport report({c.csv.string()}, false);
            report.Collect(state_, nullptr);
            report.WriteCsv({status.string(), log.string(), folder_.Path()});
            EXPECT_EQ(report.Listing(), "");
        }
        const std::string said = err.Text();
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // warning is the first thing said.
        EXPECT_EQ(said.rfind("Levelizer: warning: the list of problems could not be written to " +
                                 c.csv.string() + ": ",
                             0),
                  0u)
            << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(said.find("did not complete"), std::string::npos) << said;
        EXPECT_EQ(FileBytes(status), "SUCCESS");
        EXPECT_EQ(FileBytes(log), "Levelizer run was successful");
        EXPECT_EQ(FileBytes(folder_.File()), dbBefore);
        EXPECT_FALSE(fs::exists(In("target.csv")));
    }
}

TEST_F(ProblemReportTest, NothingAskedForCostsNothingAndSaysNothing) {
    ProblemReport report({}, false);
    StderrCapture err;
    report.Collect(state_, nullptr);
    report.WriteCsv({});
    EXPECT_EQ(report.Listing(), "");
    EXPECT_EQ(err.Text(), "");
}

// The whole run: the file comes after "SUCCESS", and a run that does not complete writes none.
TEST(ProblemReportRun, TheFileFollowsACompleteRunOnly) {
    TempSqliteDb db({"CREATE TABLE Src (Code VARCHAR(8), ParentCode VARCHAR(8))",
                     "INSERT INTO Src VALUES ('CEO', NULL), ('LAB1', 'RND'), ('LAB2', 'RND'),"
                     " ('JVX', 'PARTNER'), ('TFA', 'TFB'), ('TFB', 'TFA')",
                     "CREATE TABLE Dst (Code TEXT, ParentCode TEXT, Level_1 TEXT, Prefix_1 TEXT,"
                     " Child_Prefix TEXT)"});
    const std::string status = (db.Folder() / "TRVL3.txt").string();
    const fs::path csv = db.Folder() / "problems.csv";
    ScopedRecordingUserInterface ui;
    // The two runs differ only in the database, so they share the status file and the CSV path.
    auto run = [&](const std::string& database) {
        RunSettings settings;
        settings.StatusFile = status;
        settings.InputTable = "Src";
        settings.OutputTable = "Dst";
        settings.IncludeParents = true;
        settings.LevelCount = 2;
        settings.ChildColumn = "Code";
        settings.ParentColumn = "ParentCode";
        settings.ServerName = "sqlite";
        settings.Database = database;
        settings.Trusted = true;
        return RunConversionWithReport(settings, {csv.string()});
    };
    {
        StderrCapture err;
        EXPECT_TRUE(run(db.Path()));
        EXPECT_EQ(err.Text(), "");
    }
    EXPECT_EQ(FileBytes(status), "SUCCESS");
    EXPECT_EQ(FileBytes(csv), kRoughEdgesCsv);

    // With the first run's list gone, a file found at the end could only come from the failed run.
    fs::remove(csv);
    StderrCapture err;
    EXPECT_FALSE(run(db.Path() + ".missing"));
    EXPECT_NE(err.Text().find("Levelizer: warning: no list of problems was written to " +
                              csv.string() + ": the run did not complete"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(csv));
}

}  // namespace
}  // namespace levelizer
