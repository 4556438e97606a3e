/*
 * Checks that a keyboard handler raises its flag at most once per 250 ms of frame time. Poll and
 * PollFor raise the flag and mark the time, while Clear lowers the flag but keeps the mark. The
 * tests set the frame time by hand, and TearDown puts it back to 0.
 */
#include "text/RSoftKeyboardHandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/RAppClock.h"

namespace {
class RSoftKeyboardHandlerTest : public testing::Test {
 protected:
  void TearDown() override { RAppClock::SetFrameTime(0); }
  RSoftKeyboardHandler handler;
};
}  // namespace

TEST_F(RSoftKeyboardHandlerTest, RaisesAtMostOncePer250MsOfFrameTime) {
  EXPECT_FALSE(handler.IsRaised());
  RAppClock::SetFrameTime(100000);
  EXPECT_TRUE(handler.Poll());
  EXPECT_TRUE(handler.IsRaised());
  handler.Clear();
  EXPECT_FALSE(handler.IsRaised());

  RAppClock::SetFrameTime(100000 + 249);
  EXPECT_FALSE(handler.Poll());
  EXPECT_FALSE(handler.IsRaised());
  RAppClock::SetFrameTime(100000 + 250);
  // PollFor obeys the mark left by Poll, and exactly 250 ms is enough where 249 was not.
  EXPECT_TRUE(handler.PollFor(nullptr, 1, 2.5));
  EXPECT_TRUE(handler.IsRaised());
}

TEST_F(RSoftKeyboardHandlerTest, PollWithinTheIntervalNeitherRaisesNorRenewsTheMark) {
  RAppClock::SetFrameTime(50000);
  ASSERT_TRUE(handler.Poll());
  handler.Clear();
  RAppClock::SetFrameTime(50200);
  EXPECT_FALSE(handler.Poll());
  RAppClock::SetFrameTime(50260);  // 260 ms after the raise, 60 after the last Poll
  EXPECT_TRUE(handler.Poll());
}

TEST_F(RSoftKeyboardHandlerTest, MarkInTheFutureRaises) {
  RAppClock::SetFrameTime(90000);
  ASSERT_TRUE(handler.Poll());
  handler.Clear();
  // The clock steps back from 90000 to 1000; a mark lying ahead must not block raising until the
  // time catches up.
  RAppClock::SetFrameTime(1000);
  EXPECT_TRUE(handler.Poll());
  EXPECT_TRUE(handler.IsRaised());
}

TEST_F(RSoftKeyboardHandlerTest, CallersMayHoldTheLockAndConcurrentPollsRaiseOnce) {
  RAppClock::SetFrameTime(70000);
  {
    RMutexLock lock(handler.mtxKeyboard);  // re-entrant: the calls take it again
    EXPECT_TRUE(handler.Poll());
    handler.Clear();
  }
  // The interval has long passed and the frame time now stands still, so only one of the 400 polls
  // can raise.
  RAppClock::SetFrameTime(80000);
  std::atomic<int> raises{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      for (int j = 0; j < 50; ++j)
        if (handler.Poll()) ++raises;
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(raises.load(), 1);
}

TEST(RSoftKeyboardHandler, ProcessWideHandlerIsOneObject) {
  EXPECT_EQ(&GetSoftKeyboardHandler(), &GetSoftKeyboardHandler());
}
