// The calling thread's id: the same for as long as a thread runs, another
// for another thread, and a forked child's own (not its parent's).
#include "platform/PlatformThread.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

TEST(PlatformThread, EachThreadAndAForkedChildHaveTheirOwnId) {
  const uint64_t mine = Platform::CurrentThreadId();
  EXPECT_EQ(mine, static_cast<uint64_t>(syscall(SYS_gettid)));
  EXPECT_EQ(Platform::CurrentThreadId(), mine);
  uint64_t other = 0;
  std::thread([&] { other = Platform::CurrentThreadId(); }).join();
  EXPECT_NE(other, 0u);
  EXPECT_NE(other, mine);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const uint64_t id = Platform::CurrentThreadId();
    _exit(id != mine && id == static_cast<uint64_t>(syscall(SYS_gettid)) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's id was its parent's";
}
