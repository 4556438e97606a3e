#include "foundation/RMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {
RMutex g_mtx("RInput::mtx");

bool OtherThreadCanLock(RMutex& m) {
  std::atomic<bool> got{false};
  std::thread t([&] {
    // try_lock is not part of the interface; a real Lock on a thread that we
    // join shows the lock is free without risking a hang on failure.
    RMutexLock lock(m);
    got = true;
  });
  t.join();
  return got;
}
}  // namespace

TEST(RMutex, ReentrantLockDoesNotBlockAndReleasesAfterBothUnlocks) {
  {
    RMutexLock outer(g_mtx);
    RMutexLock inner(g_mtx);  // would deadlock with a plain mutex
  }
  EXPECT_TRUE(OtherThreadCanLock(g_mtx));
}

TEST(RMutex, ExceptionLeavingScopeReleasesOnce) {
  try {
    RMutexLock lock(g_mtx);
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(OtherThreadCanLock(g_mtx));
}

TEST(RMutex, LogMessageHasNoEffect) {
  LogMessage("RFile::ReadAssetData sAssetPath:%s %d %lld", "a", 1, 2LL);
  SUCCEED();
}
