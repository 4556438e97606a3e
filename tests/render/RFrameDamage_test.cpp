// The redraw mark: marks and timed requests taken by the frame, changes
// ignored while a frame draws, and the sprite changes that set it.
#include "render/RFrameDamage.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "foundation/RAppClock.h"
#include "render/RSprite.h"

namespace {

class RFrameDamageTest : public ::testing::Test {
 protected:
  void SetUp() override { RFrameDamage::Reset(); }
  void TearDown() override {
    RFrameDamage::Reset();
    RAppClock::SetFrameTime(0);
  }
};

TEST_F(RFrameDamageTest, AMarkIsTakenOnceAndARequestWhenItIsDue) {
  EXPECT_FALSE(RFrameDamage::Take(1000));
  RFrameDamage::Mark();
  EXPECT_TRUE(RFrameDamage::IsMarked());
  EXPECT_TRUE(RFrameDamage::Take(1000));
  EXPECT_FALSE(RFrameDamage::Take(1000));

  // The earliest request wins; it stays until its time.
  RFrameDamage::MarkAt(1300);
  RFrameDamage::MarkAt(1200);
  RFrameDamage::MarkAt(1250);
  EXPECT_EQ(RFrameDamage::GetRequestTime(), 1200);
  EXPECT_FALSE(RFrameDamage::Take(1199));
  EXPECT_TRUE(RFrameDamage::Take(1200));
  EXPECT_EQ(RFrameDamage::GetRequestTime(), 0);
  EXPECT_FALSE(RFrameDamage::Take(1300));  // the later ones were folded in

  // A request made before the clock went back does not wait for the old
  // time to come again.
  RFrameDamage::MarkAt(500000);
  EXPECT_TRUE(RFrameDamage::Take(1000));
}

TEST_F(RFrameDamageTest, ChangesWhileAFrameDrawsAskForNoFurtherFrame) {
  RFrameDamage::BeginDraw();
  RFrameDamage::MarkChange();
  EXPECT_FALSE(RFrameDamage::IsMarked());
  RFrameDamage::Mark();  // an animation step asks for the next frame
  EXPECT_TRUE(RFrameDamage::IsMarked());
  RFrameDamage::EndDraw();
  EXPECT_TRUE(RFrameDamage::Take(0));
  RFrameDamage::MarkChange();
  EXPECT_TRUE(RFrameDamage::Take(0));
}

TEST_F(RFrameDamageTest, MarksFromOtherThreadsReachTheFrame) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([i] { RFrameDamage::MarkAt(2000 + 100 * i); });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(RFrameDamage::GetRequestTime(), 2000);
}

TEST_F(RFrameDamageTest, SpriteChangesMarkAndRepeatedValuesDoNot) {
  struct Case {
    const char* name;
    std::function<void(RSprite&)> change;
    bool marks;
  };
  const std::vector<Case> cases = {
      {"position", [](RSprite& s) { s.SetPosition(5, 6); }, true},
      {"same position", [](RSprite& s) { s.SetPosition(1, 2); }, false},
      {"move", [](RSprite& s) { s.MoveBy(1, 0); }, true},
      {"no move", [](RSprite& s) { s.MoveBy(0, 0); }, false},
      {"size", [](RSprite& s) { s.SetSize(30, 40); }, true},
      {"same size", [](RSprite& s) { s.SetSize(10, 20); }, false},
      {"width", [](RSprite& s) { s.SetWidth(11); }, true},
      {"rectangle", [](RSprite& s) { s.SetRect({0, 0, 5, 5}); }, true},
      {"hidden", [](RSprite& s) { s.SetVisible(false); }, true},
      {"still visible", [](RSprite& s) { s.SetVisible(true); }, false},
      {"alpha", [](RSprite& s) { s.SetAlpha(100); }, true},
      {"same alpha", [](RSprite& s) { s.SetAlpha(255); }, false},
      {"alpha now", [](RSprite& s) { s.SetAlphaNow(10, 10); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RSprite sprite;
    sprite.SetPosition(1, 2);
    sprite.SetSize(10, 20);
    RFrameDamage::Reset();
    c.change(sprite);
    EXPECT_EQ(RFrameDamage::Take(0), c.marks);
  }
}

TEST_F(RFrameDamageTest, AFadeAsksForTheFrameOfItsNextStepUntilItEnds) {
  RSprite sprite;  // fades in from 0 to 255 in steps of 25 every 30 ms
  int64_t clock = sprite.tFadeTime;
  RAppClock::SetFrameTime(clock);
  RFrameDamage::Reset();
  sprite.UpdateAlpha();  // too early for a step: the step's time is asked for
  EXPECT_EQ(sprite.uCurrentAlpha, 0);
  EXPECT_EQ(RFrameDamage::GetRequestTime(), clock + 30);
  int frames = 0;
  while (sprite.uCurrentAlpha != 255 && frames < 100) {
    // Each frame is drawn at the time the last one asked for.
    clock = RFrameDamage::GetRequestTime();
    ASSERT_NE(clock, 0) << "the fade stopped asking at alpha " << int(sprite.uCurrentAlpha);
    ASSERT_TRUE(RFrameDamage::Take(clock));
    RAppClock::SetFrameTime(clock);
    sprite.UpdateAlpha();
    ++frames;
  }
  EXPECT_EQ(frames, 11);
  EXPECT_FALSE(RFrameDamage::Take(clock + 1000));  // finished: nothing more
}

}  // namespace
