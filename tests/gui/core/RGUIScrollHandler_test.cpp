// The drag-to-scroll handler on an owner that is not a panel: the press,
// the take-over past 15 units with room to scroll, the fling velocity from
// the recent motion at the release, range ends re-anchoring, and the global
// set behind StopScrollDragsExcept and IsScrollDragInProgress.
#include <gtest/gtest.h>

#include <memory>

#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/core/RGUIScrollHandler.h"
#include "gui/core/RPointerState.h"
#include "render/RAnimation.h"

namespace {

// A list-like owner with its own two bars.
class Owner : public TestControl, public RGUIScrollHandler {
 public:
  Owner() : RGUIScrollHandler(this, &hBar, &vBar) {
    hBar = new RGUIScrollBarH(false);
    vBar = new RGUIScrollBarV(false);
    for (RGUIScrollBarV* bar : {hBar, vBar}) {
      bar->SetTotal(1000);
      bar->SetPageSize(100);
      bar->SetPosition(500, true, false);
    }
  }
  ~Owner() override {
    delete hBar;
    delete vBar;
  }
  RGUIScrollBarV* hBar = nullptr;
  RGUIScrollBarV* vBar = nullptr;
};

class ScrollHandlerTest : public GuiTest {
 protected:
  static void SetUpTestSuite() {
    if (RAnimation::FindAnimation(u"GUI/ScrollBars/Default") == nullptr) {
      RAnimation::EnumerateAnimations(u"");
    }
  }
  void SetUp() override {
    GuiTest::SetUp();
    SetActiveTouchCount(1);
    owner = std::make_unique<Owner>();
  }
  void TearDown() override {
    owner.reset();
    GuiTest::TearDown();
  }

  // Offers one event at (x, y) to the handler; the clock is at `at`.
  bool Offer(uint32_t message, float x, float y, bool pressMayBeTap = false) {
    RInputEvent event;
    event.uMessage = message;
    event.fX = x;
    event.fY = y;
    event.bHasPosition = true;
    event.iPointerCount = 1;
    return owner->RGUIScrollHandler::HandleInput(kClip, 1.0f, &event, kClip, true, true,
                                                 pressMayBeTap);
  }

  static constexpr RRectF kClip{0, 0, 600, 800};
  std::unique_ptr<Owner> owner;
};

TEST_F(ScrollHandlerTest, TheReleaseFlingsWithTheRecentMotionOnly) {
  struct Case {
    const char* name;
    int64_t releaseAfter;  // ms after the last move
    float velocity;
  };
  // Moves of 6 units every 10 ms; the last four intervals (24 units in
  // 40 ms) count: -24 x 16 / 40.
  const Case cases[] = {
      {"at once", 0, -9.6f},
      {"samples older than 100 ms", 95, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner = std::make_unique<Owner>();
    const int64_t start = RAppClock::GetFrameTime();
    EXPECT_TRUE(Offer(513, 100, 100));
    for (int i = 1; i <= 5; ++i) {
      RAppClock::SetFrameTime(start + 10 * i);
      Offer(512, 100, 100 + 6.0f * i);
    }
    EXPECT_FLOAT_EQ(owner->vBar->GetPosition(), 470);  // follows the pointer
    RAppClock::SetFrameTime(start + 50 + c.releaseAfter);
    EXPECT_TRUE(Offer(514, 100, 130));
    EXPECT_FALSE(owner->IsScrollDragging());
    EXPECT_FLOAT_EQ(owner->vBar->GetFlingVelocity(), c.velocity);
    EXPECT_FLOAT_EQ(owner->hBar->GetFlingVelocity(), 0);  // no horizontal motion
  }
}

TEST_F(ScrollHandlerTest, APressThatMayBeATapIsTakenOverPast15UnitsAndReanchored) {
  EXPECT_FALSE(Offer(513, 100, 100, true));
  EXPECT_TRUE(owner->IsScrollDragging());
  EXPECT_FALSE(owner->IsTakenOver());
  EXPECT_FALSE(IsScrollDragInProgress());

  EXPECT_FALSE(Offer(512, 100, 110));
  EXPECT_FALSE(owner->IsTakenOver());
  EXPECT_FALSE(owner->bDragging);

  EXPECT_TRUE(Offer(512, 100, 116));
  EXPECT_TRUE(owner->IsTakenOver());
  EXPECT_TRUE(IsScrollDragInProgress());
  EXPECT_EQ(owner->GetAnchorPoint(), (RPointF{100, 116}));
  const float atTakeOver = owner->vBar->GetPosition();
  EXPECT_TRUE(Offer(512, 100, 126));
  EXPECT_FLOAT_EQ(owner->vBar->GetPosition(), atTakeOver - 10);
}

TEST_F(ScrollHandlerTest, WithoutRoomToScrollThePressIsNotTakenOver) {
  owner->vBar->SetTotal(100);  // nothing to scroll vertically
  Offer(513, 100, 100, true);
  EXPECT_FALSE(Offer(512, 100, 140));
  EXPECT_FALSE(owner->IsTakenOver());
}

TEST_F(ScrollHandlerTest, AtARangeEndTheAnchorFollowsSoAReversalMovesAtOnce) {
  owner->vBar->SetPosition(20, true, false);
  Offer(513, 100, 100);
  Offer(512, 100, 150);  // 30 units beyond the start
  EXPECT_FLOAT_EQ(owner->vBar->GetPosition(), 0);
  EXPECT_EQ(owner->GetAnchorPoint().y, 150);
  Offer(512, 100, 140);
  EXPECT_FLOAT_EQ(owner->vBar->GetPosition(), 10);
}

TEST_F(ScrollHandlerTest, AReleaseWithoutADragAndEventsOutsideTheClipAreNotTaken) {
  EXPECT_FALSE(Offer(514, 100, 100));
  EXPECT_FALSE(Offer(513, 900, 100));
  EXPECT_FALSE(owner->IsScrollDragging());
  owner->SetScrollHandlerEnabled(false);
  EXPECT_FALSE(Offer(513, 100, 100));
  EXPECT_FALSE(owner->IsScrollDragging());
}

// The drag state exists from the first press on; once the press is over
// (and nothing was taken over) it can be given back, and a handler without it answers as a new one and
// drags again as before. Settings that differ from the defaults keep it.
TEST_F(ScrollHandlerTest, TheDragStateIsMadeByAPressAndGivenBackAtRest) {
  struct Case {
    const char* name;
    void (*setUp)(Owner&);
    bool givenBack;
  };
  const Case cases[] = {
      {"defaults", [](Owner&) {}, true},
      {"axis lock", [](Owner& o) { o.SetAxisLock(true); }, false},
      {"two pointers required", [](Owner& o) { o.SetRequiredPointerCount(2); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner = std::make_unique<Owner>();
    EXPECT_FALSE(owner->HasScrollState());
    c.setUp(*owner);
    // A press that stays a tap: nothing is taken over.
    Offer(513, 100, 100, true);
    Offer(512, 100, 105, true);
    EXPECT_TRUE(owner->HasScrollState());
    EXPECT_FALSE(owner->ReleaseScrollState());  // the press runs
    Offer(514, 100, 105, true);
    EXPECT_EQ(owner->ReleaseScrollState(), c.givenBack);
    EXPECT_EQ(owner->HasScrollState(), !c.givenBack);
    if (!c.givenBack) continue;
    EXPECT_FALSE(owner->IsScrollDragging());
    EXPECT_EQ(owner->GetAnchorPoint(), (RPointF{}));
    EXPECT_TRUE(owner->IsScrollHandlerEnabled());
    const float before = owner->vBar->GetPosition();
    Offer(513, 100, 100);
    Offer(512, 100, 130);
    EXPECT_FLOAT_EQ(owner->vBar->GetPosition(), before - 30);
  }
}

TEST_F(ScrollHandlerTest, StopScrollDragsExceptSparesTheNamedOwner) {
  Owner other;
  // A handler joins the set with its first drag and leaves it when it dies.
  const size_t count = RGUIScrollHandler::GetHandlerCount();
  {
    Owner third;
    EXPECT_EQ(RGUIScrollHandler::GetHandlerCount(), count);
    third.BeginDrag(5, 5);
    EXPECT_EQ(RGUIScrollHandler::GetHandlerCount(), count + 1);
  }
  EXPECT_EQ(RGUIScrollHandler::GetHandlerCount(), count);

  owner->BeginDrag(10, 10);
  other.BeginDrag(20, 20);
  StopScrollDragsExcept(owner.get());
  EXPECT_TRUE(owner->IsScrollDragging());
  EXPECT_FALSE(other.IsScrollDragging());
  EXPECT_TRUE(IsScrollDragInProgress());
  StopScrollDragsExcept(nullptr);
  EXPECT_FALSE(owner->IsScrollDragging());
  EXPECT_FALSE(IsScrollDragInProgress());
}

}  // namespace
