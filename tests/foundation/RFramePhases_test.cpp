// The frame's phase record: off it counts nothing; on, main-thread scopes
// add to their slots (nested ones to both), others are not counted, and a
// clear or a switch empties every slot.
#include "foundation/RFramePhases.h"

#include <gtest/gtest.h>

#include <thread>

#include "foundation/RDevice.h"

namespace {

// The phase record and the main thread id are shared by the whole process, so each test makes its
// own thread the main one first, and TearDown switches the record off and puts the old id back.
class RFramePhasesTest : public testing::Test {
 protected:
  void SetUp() override {
    savedMain = RDevice::GetMainThreadId();
    RDevice::SetMainThreadId(RDevice::GetCurrentThreadId());
  }
  void TearDown() override {
    RFramePhases::Enable(false);
    RDevice::SetMainThreadId(savedMain);
  }
  uint64_t savedMain = 0;
};

TEST_F(RFramePhasesTest, OnlyMainThreadScopesCountWhileOn) {
  { RFramePhases::Scope off(RFramePhases::kDraw); }
  EXPECT_EQ(RFramePhases::Get(RFramePhases::kDraw).count, 0);

  RFramePhases::Enable(true);
  {
    RFramePhases::Scope outer(RFramePhases::kUpdate);
    // The inner scope ends before the outer one, so its whole span lies within that of kUpdate;
    // the wall time comparison below rests on this order.
    RFramePhases::Scope inner(RFramePhases::kListTick);
    // Joined at once, so that this scope has ended before kDraw is checked to be still 0.
    std::thread([] { RFramePhases::Scope elsewhere(RFramePhases::kDraw); }).join();
  }
  { RFramePhases::Scope again(RFramePhases::kUpdate); }
  // A count adds an event without a time, on the main thread only.
  RFramePhases::Count(RFramePhases::kTextLayout);
  RFramePhases::Count(RFramePhases::kTextLayout);
  std::thread([] { RFramePhases::Count(RFramePhases::kTextLayout); }).join();
  EXPECT_EQ(RFramePhases::Get(RFramePhases::kTextLayout).count, 2);
  EXPECT_EQ(RFramePhases::Get(RFramePhases::kTextLayout).wallMs, 0.0);
  // Two scopes used kUpdate, outer and again; the kListTick scope nested in the first adds nothing
  // to this count.
  EXPECT_EQ(RFramePhases::Get(RFramePhases::kUpdate).count, 2);
  EXPECT_EQ(RFramePhases::Get(RFramePhases::kListTick).count, 1);
  EXPECT_EQ(RFramePhases::Get(RFramePhases::kDraw).count, 0);
  EXPECT_GE(RFramePhases::Get(RFramePhases::kUpdate).wallMs,
            RFramePhases::Get(RFramePhases::kListTick).wallMs);
  EXPECT_GE(RFramePhases::Get(RFramePhases::kUpdate).cpuMs, 0.0);

  RFramePhases::Clear();
  EXPECT_EQ(RFramePhases::Get(RFramePhases::kUpdate).count, 0);
  EXPECT_EQ(RFramePhases::Get(RFramePhases::kTextLayout).count, 0);
  EXPECT_EQ(RFramePhases::Get(RFramePhases::kUpdate).wallMs, 0.0);
  { RFramePhases::Scope one(RFramePhases::kSwap); }
  // kSwap has just had a scope while the record was on, so the 0 below shows that the switch
  // empties the slot.
  RFramePhases::Enable(false);
  EXPECT_EQ(RFramePhases::Get(RFramePhases::kSwap).count, 0);
  RFramePhases::Count(RFramePhases::kGlyphPage);
  EXPECT_EQ(RFramePhases::Get(RFramePhases::kGlyphPage).count, 0);
}

TEST_F(RFramePhasesTest, EveryPhaseHasItsOwnName) {
  for (int i = 0; i < RFramePhases::kPhaseCount; ++i) {
    const char* name = RFramePhases::Name(static_cast<RFramePhases::Phase>(i));
    ASSERT_NE(name, nullptr);
    EXPECT_STRNE(name, "?");
    // Comparing each name with those before it covers every pair once.
    for (int j = 0; j < i; ++j)
      EXPECT_STRNE(name, RFramePhases::Name(static_cast<RFramePhases::Phase>(j)));
  }
  // kPhaseCount is one past the last phase, so it must get the name kept for values that are no
  // phase.
  EXPECT_STREQ(RFramePhases::Name(RFramePhases::kPhaseCount), "?");
}

}  // namespace
