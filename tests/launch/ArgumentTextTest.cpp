#include "launch/ArgumentText.h"

#include <errno.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "launch/CommandLineTokens.h"

namespace levelizer {
namespace {

// An argv as the process receives it: writable, NUL-terminated arguments after the program's
// name.
class FakeArgv {
public:
    explicit FakeArgv(std::vector<std::string> arguments) : storage_(std::move(arguments)) {
        storage_.insert(storage_.begin(), "levelizer");
        for (auto& s : storage_) pointers_.push_back(s.data());
        pointers_.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(storage_.size()); }
    char** argv() { return pointers_.data(); }
    std::vector<std::string> Arguments() const {
        std::vector<std::string> out;
        for (std::size_t i = 1; i < storage_.size(); ++i) out.push_back(storage_[i].c_str());
        return out;
    }
    // The memory as /proc/PID/cmdline would show it: every byte up to each terminator.
    std::string Memory() const {
        std::string all;
        for (const auto& s : storage_) all += s + '\0';
        return all;
    }

private:
    std::vector<std::string> storage_;
    std::vector<char*> pointers_;
};

TEST(ArgumentText, QuotesEmptyArgumentsAndThoseWithBlanks) {
    struct Case {
        std::vector<std::string> arguments;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{"-i", "My Table"}, "-i \"My Table\""},
        {{"/i", ""}, "/i \"\""},
        {{"a\tb", "c"}, "\"a\tb\" c"},
        {{"x\ny"}, "x\ny"},
        {{"a\"b", "c"}, "a\"b c"},  // an inner quote is passed on as it stands
    };
    for (const auto& c : cases) {
        FakeArgv args(c.arguments);
        EXPECT_EQ(RebuildArgumentText(args.argc(), args.argv()).text, c.text);
    }
}

// Windows hands over the whole command line; the program's name, however it was written, is
// no part of the argument text, and neither are the blanks after it.
TEST(ArgumentText, TextAfterProgramName) {
    struct Case {
        const char* commandLine;
        const char* text;
    } cases[] = {
        {"levelizer.exe /i Src", "/i Src"},
        {"\"C:\\Program Files\\Levelizer\\levelizer.exe\"  \t/i \"My Table\"", "/i \"My Table\""},
        {"\"C:\\Läufe\\levelizer.exe\"/i Src", "/i Src"},  // no blank needed after a quote
        {"C:\\bin\\levelizer.exe", ""},
        {"\"levelizer.exe /i Src", ""},  // an unclosed quote takes the rest as the name
        {"levelizer\t/o  Ebenenä ", "/o  Ebenenä "},
        {"", ""},
        {"  /i Src", "/i Src"},  // an empty name, as some starters leave it
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextAfterProgramName(c.commandLine), c.text) << c.commandLine;
}

TEST(ArgumentText, ShellWordsComeBackAsTokens) {
    FakeArgv args({"-i", "My Table", "/o", "Dst", "/d", ""});
    EXPECT_EQ(TokeniseCommandLine(RebuildArgumentText(args.argc(), args.argv()).text),
              (std::vector<std::string>{"-i", "My Table", "/o", "Dst", "/d"}));
}

TEST(ArgumentText, WipesEveryPasswordValueAndNothingElse) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> wiped;
    } cases[] = {
        {{"/U", "sa", "/P", "s3cret", "/i", "Src"}, {"/U", "sa", "/P", "******", "/i", "Src"}},
        {{"-P", "pass word", "/i", "P"}, {"-P", "*********", "/i", "P"}},
        {{"/P", "-x", "/o", "Dst"}, {"/P", "**", "/o", "Dst"}},
        {{"/P", "", "/o", "Dst"}, {"/P", "", "**", "Dst"}},  // "" gives no token: /o is the value
        {{"/P"}, {"/P"}},
        {{"/p", "lower", "/PP", "x"}, {"/p", "lower", "/PP", "x"}},
        {{"/P", "a", "/P", "b"}, {"/P", "*", "/P", "*"}},
        // A quote inside an argument joins it with the next one: both parts are the password.
        {{"/P", "ab\"c", "d\"e", "/i", "x"}, {"/P", "**\"*", "*\"*", "/i", "x"}},
        {{"/P", "\xff\xfe\xc3"}, {"/P", "***"}},
        // An "odbc:" string carries its own password: its value goes, the rest stays.
        {{"/S", "odbc:Driver=X;PWD=s3;UID=u", "/i", "PWD=x"},
         {"/S", "odbc:Driver=X;PWD=**;UID=u", "/i", "PWD=x"}},
        {{"/S", "odbc:DSN=d;pwd={a;b}}c};Password = q"},
         {"/S", "odbc:DSN=d;pwd=********;Password =**"}},
        {{"/S", "odbc:Driver=X; PWD=two words", "/i", "x"},
         {"/S", "odbc:Driver=X; PWD=*********", "/i", "x"}},
        {{"/S", "odbc:Driver=X;NOPWD=v;UID=u"}, {"/S", "odbc:Driver=X;NOPWD=v;UID=u"}},
    };
    for (const auto& c : cases) {
        FakeArgv args(c.arguments);
        std::string before = args.Memory();
        WipePasswordArguments(args.argc(), args.argv());
        EXPECT_EQ(args.Arguments(), c.wiped) << c.arguments.size();
        EXPECT_EQ(args.Memory().size(), before.size());
    }
}

TEST(ArgumentText, WipesAPasswordBeyondTheTokenLimit) {
    std::vector<std::string> arguments;
    for (int i = 0; i < 14; ++i) arguments.insert(arguments.end(), {"/i", "x"});
    arguments.insert(arguments.end(), {"/P", "late"});
    FakeArgv args(arguments);
    EXPECT_EQ(WipePasswordArguments(args.argc(), args.argv()), 4u);
    EXPECT_EQ(args.Arguments().back(), "****");
    EXPECT_EQ(args.Memory().find("late"), std::string::npos);
}

TEST(ArgumentText, ManyPasswordSwitchesAreWipedInOnePass) {
    std::vector<std::string> arguments;
    for (int i = 0; i < 50000; ++i) arguments.insert(arguments.end(), {"/P", "pw"});
    FakeArgv args(arguments);
    EXPECT_EQ(WipePasswordArguments(args.argc(), args.argv()), 100000u);
    EXPECT_EQ(args.Memory().find("pw"), std::string::npos);
}

// /proc is Linux by nature.
#ifndef _WIN32
std::string ProcSelfCmdline() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The kernel shows other users the process's own argument memory. This test starts a copy of
// the test program with a password among its arguments; the copy wipes its real argv and
// reports what /proc/self/cmdline shows afterwards.
TEST(ArgumentText, TheProcessListNoLongerShowsThePassword) {
    if (std::getenv("LEVELIZER_WIPE_CHILD")) {
        // The copy: the argument strings lie one after the other from argv[0] on, which is
        // where glibc's program_invocation_name points.
        std::string before = ProcSelfCmdline();
        std::vector<char*> argv;
        for (std::size_t at = 0; at < before.size(); at = before.find('\0', at) + 1)
            argv.push_back(program_invocation_name + at);
        WipePasswordArguments(static_cast<int>(argv.size()), argv.data());
        std::string after = ProcSelfCmdline();
        std::fwrite(after.data(), 1, after.size(), stdout);
        std::fflush(stdout);
        _exit(0);
    }

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(fds[1], 1);
        setenv("LEVELIZER_WIPE_CHILD", "1", 1);
        execl("/proc/self/exe", "tests_launch",
              "--gtest_filter=ArgumentText.TheProcessListNoLongerShowsThePassword", "/P",
              "s3cret pass", "/i", "Src", "/S", "odbc:Driver=X;PWD={s3cret;2};UID=u",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string shown;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) shown.append(buffer, n);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    EXPECT_EQ(shown.find("s3cret"), std::string::npos);
    std::string expected = std::string("/P") + '\0' + std::string(11, '*') + '\0' + "/i" + '\0' +
                           "Src" + '\0' + "/S" + '\0' +
                           "odbc:Driver=X;PWD=" + std::string(10, '*') + ";UID=u" + '\0';
    EXPECT_NE(shown.find(expected), std::string::npos) << shown;
}

#endif  // _WIN32

}  // namespace
}  // namespace levelizer
