#include "gui/core/RGUISlideInDock.h"

#include <memory>
#include <vector>

#include "GuiTestSupport.h"

namespace {

// The screen is 800 wide and 600 high (GuiTest).
class SlideInDockTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    ClearSlideInDock();
  }
  void TearDown() override {
    slideIns.clear();
    ClearSlideInDock();
    GuiTest::TearDown();
  }
  TestControl* Make(int type = 0) {
    slideIns.push_back(std::make_unique<TestControl>(type));
    return slideIns.back().get();
  }
  // Runs the control's animation until it rests.
  static void Settle(RGUIControl* c) {
    for (int i = 0; i < 400; ++i) c->Update();
  }
  std::vector<std::unique_ptr<TestControl>> slideIns;
};

TEST_F(SlideInDockTest, ASecondBottomSlideInReplacesTheFirst) {
  TestControl* first = Make();
  first->ShowSlideInFromBottom(200, false, true);
  EXPECT_EQ(GetSlideInSide(first), kSlideInBottom);
  EXPECT_FLOAT_EQ(first->iWidth, 800);
  EXPECT_FLOAT_EQ(first->iHeight, 200);
  EXPECT_FLOAT_EQ(first->iRelativeY, 600);  // starts at the screen bottom
  EXPECT_FLOAT_EQ(first->RawTargetX(), 0);
  EXPECT_FLOAT_EQ(first->RawTargetY(), 400);
  Settle(first);

  TestControl* second = Make();
  second->ShowSlideInFromBottom(150, false, true);
  EXPECT_EQ(CountShownSlideIns(false), 1);
  // The first slides out to 10 below the screen and stays docked.
  EXPECT_FLOAT_EQ(first->RawTargetY(), 610);
  EXPECT_FLOAT_EQ(first->RawTargetX(), 0);
  EXPECT_TRUE(IsSlideIn(first));
  // The second comes in from the screen bottom.
  EXPECT_FLOAT_EQ(second->iRelativeY, 600);
  EXPECT_FLOAT_EQ(second->RawTargetY(), 450);
  second->Update();
  EXPECT_LT(second->iRelativeY, 600);
  EXPECT_GT(second->iRelativeY, 450);
  Settle(first);
  Settle(second);
  EXPECT_FLOAT_EQ(first->iRelativeY, 610);
  EXPECT_FLOAT_EQ(second->iRelativeY, 450);
  EXPECT_EQ(GetDockedSlideIns(), (std::vector<RGUIControl*>{first, second}));
}

TEST_F(SlideInDockTest, EarlierSlideInsNarrowLaterOnes) {
  TestControl* top = Make();
  top->ShowSlideInFromTop(100, false, true);
  EXPECT_FLOAT_EQ(top->iRelativeY, -100);
  EXPECT_FLOAT_EQ(top->RawTargetY(), 0);
  EXPECT_FLOAT_EQ(top->iWidth, 800);

  // A right slide-in under a shown top one: shorter by its height, below it.
  TestControl* right = Make();
  right->ShowSlideInFromRight(300, false, true);
  EXPECT_EQ(GetSlideInSide(right), kSlideInRight);
  EXPECT_FLOAT_EQ(right->iWidth, 300);
  EXPECT_FLOAT_EQ(right->iHeight, 500);
  EXPECT_FLOAT_EQ(right->iRelativeX, 800);
  EXPECT_FLOAT_EQ(right->iRelativeY, 100);
  EXPECT_FLOAT_EQ(right->RawTargetX(), 500);
  EXPECT_FLOAT_EQ(right->RawTargetY(), 100);

  // A top slide-in docked after the right one is narrower by its width; the
  // first top one goes, so the right one takes the full height again.
  TestControl* laterTop = Make();
  laterTop->ShowSlideInFromTop(80, false, true);
  EXPECT_FLOAT_EQ(laterTop->iWidth, 500);
  EXPECT_FLOAT_EQ(laterTop->iHeight, 80);
  EXPECT_FLOAT_EQ(laterTop->RawTargetX(), 0);
  EXPECT_FLOAT_EQ(laterTop->RawTargetY(), 0);
  EXPECT_FLOAT_EQ(top->RawTargetY(), -110);
  EXPECT_FLOAT_EQ(right->iHeight, 600);
  EXPECT_FLOAT_EQ(right->RawTargetY(), 0);
  EXPECT_EQ(CountShownSlideIns(false), 2);
}

TEST_F(SlideInDockTest, DefaultSizesAreAThirdOfTheScreen) {
  TestControl* right = Make();
  right->ShowSlideInFromRight(0, false, true);
  EXPECT_FLOAT_EQ(right->iWidth, 800.0f / 3);
  EXPECT_FLOAT_EQ(right->iHeight, 600);
  EXPECT_FLOAT_EQ(right->RawTargetX(), 800 - 800.0f / 3);
  // A default-height bottom slide-in lands on the screen, not below it.
  TestControl* bottom = Make();
  bottom->ShowSlideInFromBottom(0, false, true);
  EXPECT_FLOAT_EQ(bottom->iHeight, 200);
  EXPECT_FLOAT_EQ(bottom->iWidth, 800 - 800.0f / 3);
  EXPECT_FLOAT_EQ(bottom->RawTargetY(), 400);
  // Hidden: off the right edge by 10, centred vertically.
  right->HideSlideIn();
  EXPECT_FLOAT_EQ(right->RawTargetX(), 810);
  EXPECT_FLOAT_EQ(right->RawTargetY(), 0);
}

TEST_F(SlideInDockTest, SizesAreLimitedToTheScreen) {
  TestControl* bottom = Make();
  bottom->ShowSlideInFromBottom(900, false, true);
  EXPECT_FLOAT_EQ(bottom->iHeight, 600);
  EXPECT_FLOAT_EQ(bottom->RawTargetY(), 0);  // 600 - 900, limited to 0
}

TEST_F(SlideInDockTest, FreeScreenRectangleLeavesOutNonOverlayingSlideIns) {
  SetScreenRect({0, 0, 800, 1000});
  GetSavedScreenRect(true);
  const struct {
    int side;
    float size;
    bool overlay;
    RRectF free;
  } cases[] = {
      {kSlideInBottom, 200, false, {0, 0, 600, 1000}},
      {kSlideInBottom, 200, true, {0, 0, 800, 1000}},
      {kSlideInTop, 100, false, {100, 0, 800, 1000}},
      {kSlideInRight, 300, false, {0, 0, 800, 700}},
      {kSlideInRight, 300, true, {0, 0, 800, 1000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << " overlay " << c.overlay);
    ClearSlideInDock();
    TestControl* s = Make();
    if (c.side == kSlideInBottom) s->ShowSlideInFromBottom(c.size, c.overlay, true);
    if (c.side == kSlideInTop) s->ShowSlideInFromTop(c.size, c.overlay, true);
    if (c.side == kSlideInRight) s->ShowSlideInFromRight(c.size, c.overlay, true);
    EXPECT_EQ(ComputeFreeScreenRect(), c.free);
    EXPECT_EQ(GetFreeScreenRect(), c.free);
    // Hidden, it leaves the rectangle whole.
    s->HideSlideIn();
    EXPECT_EQ(ComputeFreeScreenRect(), (RRectF{0, 0, 800, 1000}));
  }
}

TEST_F(SlideInDockTest, QueriesAndUndocking) {
  TestControl* s = Make();
  EXPECT_EQ(GetSlideInSide(s), -1);
  EXPECT_EQ(GetSlideInSide(nullptr), -1);
  EXPECT_FALSE(IsSlideIn(s));
  EXPECT_FALSE(IsAnySlideInShown());
  s->HideSlideIn();  // not docked: nothing happens
  EXPECT_FALSE(IsSlideIn(s));
  s->ShowSlideInFromTop(50, false, true);
  EXPECT_TRUE(IsSlideIn(s));
  EXPECT_EQ(GetSlideInSide(s), kSlideInTop);
  EXPECT_TRUE(IsAnySlideInShown());
  // Showing it again from another side moves its entry.
  s->ShowSlideInFromBottom(50, false, true);
  EXPECT_EQ(GetSlideInSide(s), kSlideInBottom);
  EXPECT_EQ(GetDockedSlideIns().size(), 1u);
  UndockSlideIn(s);
  EXPECT_EQ(GetSlideInSide(s), -1);
  EXPECT_FALSE(IsSlideIn(s));
  EXPECT_TRUE(GetDockedSlideIns().empty());
  s->ShowSlideInFromRight(50, false, true);
  {
    RMutexLock lock(GetAppLock());
    UndockSlideInUnlocked(s);
  }
  EXPECT_FALSE(IsSlideIn(s));
  EXPECT_EQ(CountShownSlideIns(false), 0);
}

TEST_F(SlideInDockTest, ADestroyedSlideInLeavesTheDock) {
  auto* s = new TestControl();
  s->ShowSlideInFromBottom(100, false, true);
  ASSERT_TRUE(IsSlideIn(s));
  delete s;
  EXPECT_TRUE(GetDockedSlideIns().empty());
  EXPECT_EQ(CountShownSlideIns(false), 0);
  ComputeFreeScreenRect();  // reads no dead entry
}

TEST_F(SlideInDockTest, HideSlideInsSparesTheExceptionAndProcessSlideIns) {
  TestControl* top = Make();
  TestControl* bottom = Make();
  TestControl* process = Make(59);
  top->ShowSlideInFromTop(100, false, true);
  bottom->ShowSlideInFromBottom(100, false, true);
  process->ShowSlideInFromRight(200, false, true);
  EXPECT_EQ(CountShownSlideIns(false), 3);
  EXPECT_EQ(CountShownSlideIns(true), 2);
  EXPECT_TRUE(HideSlideIns(true, bottom));
  EXPECT_EQ(CountShownSlideIns(false), 2);  // the bottom and the process slide-in
  EXPECT_FLOAT_EQ(top->RawTargetY(), -110);
  EXPECT_TRUE(HideSlideIns(false, nullptr));
  EXPECT_FALSE(IsAnySlideInShown());
  EXPECT_FALSE(HideSlideIns(false, nullptr));
  EXPECT_EQ(GetDockedSlideIns().size(), 3u);  // hidden entries stay docked
}

// A control that calls the dock's operations on itself while one runs.
class ReenteringControl : public TestControl {
 public:
  void Update() override {
    ++updates;
    ShowSlideInFromTop(50, false, true);
    HideSlideIn();
    TestControl::Update();
  }
  int updates = 0;
};

TEST_F(SlideInDockTest, ShowAndHideDoNotReenterForTheSameControl) {
  auto owned = std::make_unique<ReenteringControl>();
  ReenteringControl* s = owned.get();
  s->ShowSlideInFromBottom(100, false, true);
  EXPECT_GT(s->updates, 0);  // the size changed, so it updated inside the show
  EXPECT_EQ(GetSlideInSide(s), kSlideInBottom);
  EXPECT_EQ(CountShownSlideIns(false), 1);
  EXPECT_FALSE(s->bReentryGuard);
  // While the guard is up, nothing docks or hides.
  TestControl* other = Make();
  other->bReentryGuard = true;
  other->ShowSlideInFromTop(50, false, true);
  EXPECT_FALSE(IsSlideIn(other));
  other->bReentryGuard = false;
  other->ShowSlideInFromTop(50, false, true);
  other->bReentryGuard = true;
  other->HideSlideIn();
  EXPECT_EQ(CountShownSlideIns(false), 2);
  other->bReentryGuard = false;
  owned.reset();
}

TEST_F(SlideInDockTest, AShownSlideInStartsFromItsEdgeWhenMostlyOffScreen) {
  const struct {
    float standsAt;
    bool needsRebuild;
    float startsFrom;
  } cases[] = {
      {300, false, 300},                     // wholly on screen: slides from where it stands
      {450, false, 450}, {500, false, 500},  // exactly half on screen
      {550, false, 600},                     // a quarter on screen: from the screen bottom
      {700, false, 600}, {300, true, 600},   // a control to rebuild always starts at the edge
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "stands at " << c.standsAt);
    ClearSlideInDock();
    TestControl* s = Make();
    s->ShowSlideInFromBottom(200, false, true);
    s->HideSlideIn();
    s->SetPosition(0, c.standsAt);
    s->bNeedsRebuild = c.needsRebuild;
    s->ShowSlideInFromBottom(200, false, true);
    EXPECT_FLOAT_EQ(s->iRelativeY, c.startsFrom);
    EXPECT_FLOAT_EQ(s->RawTargetY(), 400);
  }
}

TEST_F(SlideInDockTest, ForcedLayoutRestartsFromTheEdgeAndMarksActivity) {
  TestControl* s = Make();
  s->ShowSlideInFromBottom(200, false, true);
  s->bNeedsRebuild = false;
  s->SetPosition(0, 300);
  LayoutSlideIns(true, false);
  EXPECT_FLOAT_EQ(s->iRelativeY, 300);
  EXPECT_FLOAT_EQ(s->RawTargetY(), 400);
  s->SetPosition(0, 300);
  AdvanceClock(500);
  LayoutSlideIns(true, true);
  EXPECT_FLOAT_EQ(s->iRelativeY, 600);
  EXPECT_FLOAT_EQ(s->RawTargetY(), 400);
  EXPECT_EQ(RInput::GetLastActivity(), RAppClock::GetFrameTime());
  // Already at its place (no target): nothing moves, even forced.
  s->SetPosition(0, 400);
  LayoutSlideIns(true, true);
  EXPECT_FLOAT_EQ(s->iRelativeY, 400);
  EXPECT_FALSE(IsTargetSet(s->RawTargetY()));
}

TEST_F(SlideInDockTest, LayoutUsesTheSavedScreenUnlessAskedForTheCurrentOne) {
  TestControl* s = Make();
  s->ShowSlideInFromBottom(200, false, false);
  EXPECT_FLOAT_EQ(s->RawTargetY(), 400);
  // The screen grows; the saved copy is not refreshed yet.
  SetScreenRect({0, 0, 700, 800});
  LayoutSlideIns(false, false);
  EXPECT_FLOAT_EQ(s->RawTargetY(), 400);
  LayoutSlideIns(true, false);
  EXPECT_FLOAT_EQ(s->RawTargetY(), 500);
}

}  // namespace
