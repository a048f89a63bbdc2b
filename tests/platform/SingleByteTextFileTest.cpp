#include "platform/SingleByteTextFile.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/Error.h"
#include "portable/TestFolder.h"

namespace levelizer {
namespace {

namespace fs = std::filesystem;

class TextFileFolder : public ::testing::Test {
protected:
    void SetUp() override { folder_ = testing::MakeTemporaryFolder("levelizer-textfile"); }
    void TearDown() override {
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder_);
    }
    std::string PathOf(const std::string& name) const { return testing::Utf8Path(folder_ / name); }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path folder_;
};

TEST(Windows1252, EveryCharacterOfTheHighControlBlock) {
    // The code points of 0x80..0x9F; the five undefined bytes stand for themselves.
    const char* utf8[32] = {"€",      "\u0081", "‚", "ƒ", "„", "…",      "†", "‡",
                            "ˆ",      "‰",      "Š", "‹", "Œ", "\u008D", "Ž", "\u008F",
                            "\u0090", "‘",      "’", "“", "”", "•",      "–", "—",
                            "˜",      "™",      "š", "›", "œ", "\u009D", "ž", "Ÿ"};
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(ToWindows1252(utf8[i]), std::string(1, static_cast<char>(0x80 + i)))
            << "byte 0x" << std::hex << 0x80 + i;
    // The other control characters of that block have no place in the code page.
    EXPECT_EQ(ToWindows1252("\u0080\u0085\u009F"), "???");
}

TEST(Windows1252, AsciiAndLatin1PassThrough) {
    std::string ascii;
    for (int c = 0; c < 0x80; ++c) ascii.push_back(static_cast<char>(c));
    EXPECT_EQ(ToWindows1252(ascii), ascii);
    EXPECT_EQ(ToWindows1252("Größe café ÿ ¡ ©"),
              "Gr\xF6\xDF"
              "e caf\xE9 \xFF \xA1 \xA9");
    std::string latin1Utf8, latin1;
    for (int c = 0xA0; c <= 0xFF; ++c) {
        latin1Utf8 += static_cast<char>(0xC0 | (c >> 6));
        latin1Utf8 += static_cast<char>(0x80 | (c & 0x3F));
        latin1 += static_cast<char>(c);
    }
    EXPECT_EQ(ToWindows1252(latin1Utf8), latin1);
}

TEST(Windows1252, UnencodableAndInvalidBecomeQuestionMarks) {
    struct Case {
        std::string utf8;
        std::string expected;
    } cases[] = {
        {"名前", "??"},                // CJK: one "?" per character
        {"a😀b", "a?b"},                // outside the basic plane
        {"Ā", "?"},                    // Latin Extended-A without a place in the code page
        {"\xFF", "?"},                 // never a UTF-8 byte
        {"\x80z", "?z"},               // a lone continuation byte
        {"\xC3", "?"},                 // a sequence cut short at the end
        {"\xE2\x82z", "??z"},          // cut short before a plain character
        {"\xC0\xAF", "??"},            // overlong "/"
        {"\xED\xA0\x80", "???"},       // a surrogate
        {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
        {"ok\r\n", "ok\r\n"},          // line ends are the caller's
    };
    for (const auto& c : cases) EXPECT_EQ(ToWindows1252(c.utf8), c.expected) << c.utf8;
}

TEST_F(TextFileFolder, WholeFileReplacesLongerContentsWithoutLineEnd) {
    std::string path = PathOf("TRVL42.txt");
    WriteWholeTextFile(path, "SUCCESS and a good deal more");
    WriteWholeTextFile(path, "FAILURE");
    EXPECT_EQ(Contents(path), "FAILURE");
    WriteWholeTextFile(path, "");
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(TextFileFolder, WritesInTheCodePage) {
    std::string path = PathOf("TRVL42.log");
    WriteWholeTextFile(path, "Record could not be inserted! 'Käse–€'");
    EXPECT_EQ(Contents(path), "Record could not be inserted! 'K\xE4se\x96\x80'");
}

TEST_F(TextFileFolder, PathsThatCannotBeOpenedAreError75NamingThePath) {
    std::string paths[] = {
        "",
        folder_.string(),              // a folder
        PathOf("missing/TRVL1.txt"),   // a folder that is not there
        PathOf("file.txt/TRVL1.txt"),  // a file where a folder should be
    };
    WriteWholeTextFile(PathOf("file.txt"), "x");
    for (const auto& path : paths) {
        try {
            WriteWholeTextFile(path, "FAILURE");
            ADD_FAILURE() << "opened " << path;
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), Error::kFileAccess) << path;
            if (!path.empty()) {
                EXPECT_NE(e.Text().find(path), std::string::npos) << e.Text();
            }
        }
    }
}

// Folder permissions and giving up root are POSIX things.
#ifndef _WIN32
// Returns the error number that writing into a folder without write permission raises, if any.
std::optional<ErrorNumber> ErrorNumberWritingInto(const std::string& path) {
    try {
        WriteWholeTextFile(path, "FAILURE");
    } catch (const Error& e) {
        return e.Number();
    }
    return std::nullopt;
}

TEST_F(TextFileFolder, FolderWithoutWritePermission) {
    fs::create_directory(PathOf("locked"));
    fs::permissions(PathOf("locked"), fs::perms::owner_read | fs::perms::owner_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(folder_, fs::perms::others_exec, fs::perm_options::add);
    std::string path = PathOf("locked/TRVL1.txt");
    if (geteuid() != 0) {
        EXPECT_EQ(ErrorNumberWritingInto(path), Error::kFileAccess);
        return;
    }
    // Root may write anywhere, so the attempt is made by a child that gives up root.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        _exit(ErrorNumberWritingInto(path) == Error::kFileAccess ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(path));
}
#endif  // _WIN32

}  // namespace
}  // namespace levelizer
