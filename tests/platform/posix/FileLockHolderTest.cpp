// Which other process holds a lock on a file, as the system lists it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "platform/FileLockHolder.h"
#include "portable/TestFolder.h"

namespace levelizer {
namespace {

TEST(FileLockHolder, IsTheOtherProcessThatHoldsALockAndNeverThisOne) {
    const auto folder = testing::MakeTemporaryFolder("levelizer-locks");
    const std::string file = (folder / "held.db").string();
    const std::string free = (folder / "free.db").string();
    for (const std::string& path : {file, free}) close(open(path.c_str(), O_CREAT | O_RDWR, 0600));
    const std::array<std::string, 1> held = {file};
    // One file exists without a lock and the other path does not exist; neither may yield a
    // holder.
    const std::array<std::string, 2> neither = {free, folder.string() + "/missing"};

    // This process's own lock is none of another's.
    const int own = open(file.c_str(), O_RDWR);
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 1000;
    range.l_len = 10;
    ASSERT_EQ(fcntl(own, F_SETLK, &range), 0);
    EXPECT_FALSE(OtherProcessLocking(held));
    // The lock must go before the child asks for the same bytes: F_SETLK does not wait, so the
    // child would fail and report 'n'.
    range.l_type = F_UNLCK;
    fcntl(own, F_SETLK, &range);

    // The child writes its byte only after trying the lock, so the blocking read in the parent
    // keeps the query from running too early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(file.c_str(), O_RDWR);
        // The child has its own copy of the range, still set to F_UNLCK from the release above.
        range.l_type = F_WRLCK;
        const char done = fcntl(fd, F_SETLK, &range) == 0 ? 'y' : 'n';
        if (write(ready[1], &done, 1) != 1) _exit(1);
        // A record lock ends with its process, so the child must stay alive while the parent asks
        // who holds it.
        pause();
        _exit(0);
    }
    char done = 0;
    ASSERT_EQ(read(ready[0], &done, 1), 1);
    ASSERT_EQ(done, 'y');

    const auto holder = OtherProcessLocking(held);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->pid, child);
    EXPECT_FALSE(holder->program.empty());
    EXPECT_EQ(HolderText(*holder),
              "process " + std::to_string(child) + " (" + holder->program + ")");
    EXPECT_FALSE(OtherProcessLocking(neither));

    // The child sleeps in pause() and would not end by itself; waitpid then collects it so that no
    // zombie stays behind.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(own);
    close(ready[0]);
    close(ready[1]);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace levelizer
