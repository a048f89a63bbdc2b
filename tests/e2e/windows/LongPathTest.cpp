// Long names on Windows: a status folder, database file or CSV file given in the long form
// (\\?\C:\...), which is read as written and not limited to 260 characters, is a file's name;
// a name in the device namespace (\\.\...) still names no file.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/BinaryRun.h"
#include "platform/windows/WidePath.h"

namespace levelizer::e2e {
namespace {

class LongPath : public BinaryRun {
protected:
    void SetUp() override {
        Exec("CREATE TABLE Src (Code VARCHAR(8), ParentCode VARCHAR(8))");
        Exec("INSERT INTO Src VALUES ('A', NULL), ('B', 'A'), ('C', 'X')");
        Exec(OutputTable(3, "VARCHAR(8)"));
    }
    // The folder in the long form: absolute, with backslashes only.
    std::string LongFolder() const {
        std::string path = Utf8Text(std::filesystem::absolute(db_.Folder()).wstring());
        for (char& c : path)
            if (c == '/') c = '\\';
        return "\\\\?\\" + path;
    }
    // A folder inside the test's folder whose long name is well over 260 characters.
    std::string DeepFolder() const {
        std::string path = LongFolder();
        for (int i = 0; i < 6; ++i) {
            path += "\\" + std::string(50, static_cast<char>('a' + i));
            if (!CreateDirectoryW(WideText(path).c_str(), nullptr))
                throw std::runtime_error("cannot make " + path);
        }
        return path;
    }
};

TEST_F(LongPath, LongNamesAreFilesNamesForTheStatusFileTheDatabaseAndTheCsv) {
    const std::string deep = DeepFolder();
    ASSERT_GT(deep.size(), 300u);
    CopyFileW(WideText(LongFolder() + "\\hierarchy.db").c_str(),
              WideText(deep + "\\copy.db").c_str(), TRUE);
    struct Case {
        const char* what;
        std::string folder, database;
    } cases[] = {
        {"the test's folder", LongFolder(), LongFolder() + "\\hierarchy.db"},
        {"a folder beyond 260 characters", deep, deep + "\\copy.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Switches switches = {{"/N", c.folder + "\\@8"}, {"/D", c.database}};
        ProcessStart start = Start(switches);
        start.environment["LEVELIZER_PROBLEMS_CSV"] = c.folder + "\\problems.csv";
        const ProcessOutcome outcome = RunProcess(start);
        EXPECT_TRUE(outcome.Exited(0)) << outcome.err;
        EXPECT_EQ(ReadFileBytes(c.folder + "\\TRVL8.txt"), "SUCCESS");
        EXPECT_EQ(ReadFileBytes(c.folder + "\\TRVL8.log"), "Levelizer run was successful");
        EXPECT_TRUE(ReadFileBytes(c.folder + "\\problems.csv").has_value());
    }
}

TEST_F(LongPath, NamesInTheDeviceNamespaceAreStillRefused) {
    struct Case {
        Switches switches;
        const char* said;
    } cases[] = {
        {{{"/N", "\\\\.\\pipe\\levelizer\\@8"}}, "it is not a regular file"},
        {{{"/N", "\\\\?\\pipe\\levelizer\\@8"}}, "it is not a regular file"},
        {{{"/N", "//?/" + Folder() + "/@8"}}, "it is not a regular file"},
        {{{"/D", "\\\\.\\pipe\\levelizer"}}, "the name is a device's, not a file's"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches.front().second);
        const ProcessOutcome outcome = RunProcess(Start(c.switches));
        EXPECT_TRUE(outcome.Exited(1)) << outcome.err;
        EXPECT_TRUE(Contains(outcome.err, c.said)) << outcome.err;
    }
}

}  // namespace
}  // namespace levelizer::e2e
