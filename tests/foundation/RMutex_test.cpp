#include "foundation/RMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/TestEnv.h"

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

// The log sink writes nothing: not to standard output, not to standard error.
TEST(RMutex, LogMessageHasNoEffect) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  LogMessage("RFile::ReadAssetData sAssetPath:%s %d %lld", "a", 1, 2LL);
  LogMessage("%s", std::string(10000, 'x').c_str());
  std::fflush(stdout);
  std::fflush(stderr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(RMutex, KnowsWhetherTheCallingThreadHoldsItAtAnyDepth) {
  RMutex m("test");
  auto heldElsewhere = [&m] {
    bool held = true;
    std::thread t([&] { held = m.IsHeldByCurrentThread(); });
    t.join();
    return held;
  };
  EXPECT_FALSE(m.IsHeldByCurrentThread());
  {
    RMutexLock outer(m);
    EXPECT_TRUE(m.IsHeldByCurrentThread());
    EXPECT_FALSE(heldElsewhere());
    {
      RMutexLock inner(m);
      EXPECT_TRUE(m.IsHeldByCurrentThread());
    }
    EXPECT_TRUE(m.IsHeldByCurrentThread());  // the outer hold remains
  }
  EXPECT_FALSE(m.IsHeldByCurrentThread());
  // Another thread's hold is not ours.
  std::atomic<bool> locked{false}, release{false};
  std::thread holder([&] {
    RMutexLock lock(m);
    locked = true;
    while (!release) std::this_thread::yield();
  });
  while (!locked) std::this_thread::yield();
  EXPECT_FALSE(m.IsHeldByCurrentThread());
  release = true;
  holder.join();
}

// A job that works in steps hands the lock to the thread waiting for it
// (the main thread's frame) instead of taking it straight back; a nested
// hold is not given away.
TEST(RMutex, YieldingLetsTheWaitingThreadInFirstUnlessHeldNested) {
  struct Row {
    int depth;
    std::string order;
  };
  const Row rows[] = {{1, "waiter,holder"}, {2, "holder,waiter"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.depth);
    RMutex m("test");
    std::string order;
    for (int i = 0; i < row.depth; ++i) m.Lock();
    std::thread waiter([&] {
      RMutexLock lock(m);
      order += order.empty() ? "waiter" : ",waiter";
    });
    EXPECT_TRUE(TestEnv::WaitUntil([&] { return m.HasWaiters(); }));
    m.YieldToWaiters();
    EXPECT_TRUE(m.IsHeldByCurrentThread());
    order += order.empty() ? "holder" : ",holder";
    for (int i = 0; i < row.depth; ++i) m.Unlock();
    waiter.join();
    EXPECT_EQ(order, row.order);
    EXPECT_FALSE(m.HasWaiters());
  }
}

// A nested take only counts: the lock stays held until the outermost
// release, and the thread waiting for it gets it then.
TEST(RMutex, NestedHoldsKeepTheLockUntilTheLastRelease) {
  RMutex m("test");
  for (int i = 0; i < 3; ++i) m.Lock();
  m.Unlock();
  m.Unlock();
  std::atomic<bool> got{false};
  std::thread waiter([&] {
    RMutexLock lock(m);
    got = true;
  });
  EXPECT_TRUE(TestEnv::WaitUntil([&] { return m.HasWaiters(); }));
  EXPECT_FALSE(got.load());
  EXPECT_TRUE(m.IsHeldByCurrentThread());
  m.Unlock();
  waiter.join();
  EXPECT_TRUE(got.load());
  EXPECT_FALSE(m.IsHeldByCurrentThread());
  EXPECT_TRUE(OtherThreadCanLock(m));
}
