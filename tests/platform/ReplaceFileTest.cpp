#include "platform/ReplaceFile.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/Error.h"
#include "portable/TestFolder.h"

namespace levelizer {
namespace {

namespace fs = std::filesystem;

class ReplaceFolder : public ::testing::Test {
protected:
    void SetUp() override { folder_ = testing::MakeTemporaryFolder("levelizer-replace"); }
    void TearDown() override {
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
        // Windows removes no read-only file.
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.is_regular_file(ignored_))
                fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add,
                                ignored_);
        fs::remove_all(folder_);
    }
    std::string PathOf(const std::string& name) const { return testing::Utf8Path(folder_ / name); }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Put(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Only the named files, none of our temporary ones left behind.
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {}));
    }
    fs::path folder_;
    std::error_code ignored_;
};

TEST_F(ReplaceFolder, ReplacesTheWholeContentAndKeepsThePermissions) {
    const std::string path = PathOf("TRVL1.txt");
    ReplaceFileContent(path, "SUCCESS and more");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ReplaceFileContent(path, "FAILURE");
    EXPECT_EQ(Contents(path), "FAILURE");
#ifndef _WIN32  // Windows keeps access in the folder's inherited lists, not in mode bits.
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
    ReplaceFileContent(path, "");
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(Entries(), 1u);
}

// What another user may plant at the host's path: nothing is written through it, nothing
// blocks, and what it points at keeps its bytes.
TEST_F(ReplaceFolder, RefusesLinksPipesAndFoldersAtThePath) {
    const std::string target = PathOf("hierarchy.db");
    Put(target, "the database");
    struct Case {
        const char* what;
        bool (*plant)(const std::string& path, const std::string& target);  // false: not here
        const char* reason;
    } cases[] = {
        {"a link to a file",
         [](const std::string& p, const std::string& t) { return testing::MakeSymbolicLink(t, p); },
         "symbolic link"},
        {"a dangling link",
         [](const std::string& p, const std::string& t) {
             return testing::MakeSymbolicLink(t + ".new", p);
         },
         "symbolic link"},
        {"a hard link",
         [](const std::string& p, const std::string& t) {
             fs::create_hard_link(t, p);
             return true;
         },
         "hard link"},
#ifndef _WIN32  // a named pipe on Windows lives in the device namespace, not in a folder
        {"a pipe",
         [](const std::string& p, const std::string&) { return mkfifo(p.c_str(), 0600) == 0; },
         "not a regular file"},
#endif
        {"a folder",
         [](const std::string& p, const std::string&) { return fs::create_directory(p); },
         "folder"},
    };
    for (const auto& c : cases) {
        const std::string path = PathOf("TRVL2.log");
        if (!c.plant(path, target)) {
            std::cout << "not tried here: " << c.what << "\n";
            continue;
        }
        try {
            ReplaceFileContent(path, "SUCCESS");
            ADD_FAILURE() << "written through " << c.what;
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), Error::kFileAccess) << c.what;
            EXPECT_NE(e.Text().find(path), std::string::npos) << e.Text();
            EXPECT_NE(e.Text().find(c.reason), std::string::npos) << e.Text();
        }
        EXPECT_EQ(Contents(target), "the database") << c.what;
        EXPECT_FALSE(fs::exists(target + ".new")) << c.what;
        fs::remove(path);
        EXPECT_EQ(Entries(), 1u) << c.what;
    }
}

TEST_F(ReplaceFolder, AFileThatMayNotBeWrittenIsNotReplacedThoughTheFolderAllowsIt) {
    const std::string path = PathOf("TRVL3.txt");
    Put(path, "SUCCESS");
#ifndef _WIN32
    if (geteuid() == 0) {
        // Root may write any file, so the attempt is made by a child that gives up root, in a
        // folder it may write.
        fs::permissions(path, fs::perms::owner_read | fs::perms::others_read);
        fs::permissions(folder_, fs::perms::all);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
            try {
                ReplaceFileContent(path, "FAILURE");
            } catch (const Error& e) {
                _exit(e.Number() == Error::kFileAccess ? 0 : 1);
            }
            _exit(2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(Contents(path), "SUCCESS");
        return;
    }
#endif
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_THROW(ReplaceFileContent(path, "FAILURE"), Error);
    EXPECT_EQ(Contents(path), "SUCCESS");
}

// Folder permissions and giving up root are POSIX things.
#ifndef _WIN32
// The host may make the files itself in a folder the program may not create files in.
TEST_F(ReplaceFolder, AWritableFileInAFolderWithoutWritePermissionIsWrittenInPlace) {
    const std::string path = PathOf("TRVL4.txt");
    Put(path, "SUCCESS and more");
    fs::permissions(path, fs::perms::all);
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    auto replace = [&] {
        try {
            ReplaceFileContent(path, "FAILURE");
            return Contents(path) == "FAILURE" ? 0 : 1;
        } catch (const Error&) {
            return 2;
        }
    };
    if (geteuid() != 0) {
        EXPECT_EQ(replace(), 0);
        return;
    }
    // Root may create files anywhere, so the write is made by a child that gives up root.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        _exit(replace());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Contents(path), "FAILURE");
}
#endif  // _WIN32

}  // namespace
}  // namespace levelizer
