// The scroll bars: range clamping, animation and fling per frame, line
// steps, the thumb layout, and the bar driven through the input ring
// (thumb drag, track press, wheel, arrow repeat) with the notifications
// that reach the receiver and the listeners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RPointerState.h"
#include "render/RAnimation.h"
#include "render/RFrameDamage.h"

namespace {

// Drives vertical and horizontal scroll bars through their setters, frame ticks and pointer
// events, and checks positions, targets, layout and notifications. Bars built on the stack serve
// for checks of plain values, while bars from AddBar hang under a ticking root and report to a
// recording receiver and listener. Push sends an event through the input ring to the application's
// callback, which passes it to the root and so to the bar. Frame moves the clock, ticks the root
// and dispatches what the tick posted. Expected command lists depend on Settle having emptied both
// recorders first, because setting up a bar also notifies.
constexpr int kPositionId = 11;
constexpr int kDragStartId = 12;
constexpr int kDragEndId = 13;
constexpr int kEdgeId = 14;

// Reaches the bar's protected state that tests observe.
class ProbeBarV : public RGUIScrollBarV {
 public:
  explicit ProbeBarV(bool useDpi = false) : RGUIScrollBarV(useDpi) {}
  using RGUIScrollBarV::bEndArrowPressed;
  using RGUIScrollBarV::bStartArrowPressed;
  using RGUIScrollBarV::bThumbLaidOut;
  using RGUIScrollBarV::fAnimationSpeed;
  using RGUIScrollBarV::tArrowPress;
};

class ProbeBarH : public RGUIScrollBarH {
 public:
  explicit ProbeBarH(bool useDpi = false) : RGUIScrollBarH(useDpi) {}
  using RGUIScrollBarH::bThumbLaidOut;
};

// A container that ticks its children, as panels do.
class Root : public TestControl {
 public:
  bool IsTickIdle() const override { return false; }
  // Runs its own tick before the children's and answers only its own result. Frame ticks nothing
  // but the root, so bars under it animate, fling and repeat their arrows through TickChildren.
  bool Tick() override {
    const bool result = RGUIControl::Tick();
    TickChildren();
    return result;
  }
};

// A parent that answers as a scroll container (zoom optional).
class Container : public TestControl {
 public:
  explicit Container(bool zoom) : zoom(zoom) {}
  bool IsScrollContainer() const override { return true; }
  bool IsZoomEnabled() const override { return zoom; }
  bool zoom;
};

class ScrollBarTest : public GuiTest {
 protected:
  // Loads the animations once for the suite, and only when they are not registered yet. The layout
  // test needs them, because the thumb's length depends on the heights of its end sprites.
  static void SetUpTestSuite() {
    if (RAnimation::FindAnimation(u"GUI/ScrollBars/Default") == nullptr) {
      RAnimation::EnumerateAnimations(u"");
    }
  }

  void SetUp() override {
    GuiTest::SetUp();
    SetActiveTouchCount(1);
    root = new Root();
    root->SetSize(800, 600);
    receiver = new TestControl();
    listener = new TestControl();
    // The callback reads root at the time of the call, so it stays valid only as long as root
    // does. It offers each event with the whole screen as the clip and a scale of 1.
    app.onEvent = [this](const RInputEvent& event) {
      root->HandleInput(GetScreenRect(), 1.0f, &event, true);
    };
  }

  void TearDown() override {
    // Cleared before root goes away, since the callback would otherwise still reach it when an
    // event is dispatched.
    app.onEvent = nullptr;
    root->DeleteLater();
    receiver->DeleteLater();
    listener->DeleteLater();
    GuiTest::TearDown();
  }

  // A vertical bar at (100, 50), 20 x 200, range 0 .. 1000, page 250.
  ProbeBarV* AddBar(float position = 0) {
    auto* bar = new ProbeBarV();
    bar->iDragStartId = kDragStartId;
    bar->iPositionChangedId = kPositionId;
    bar->iDragEndId = kDragEndId;
    bar->iEdgeId = kEdgeId;
    bar->pReceiver = receiver;
    bar->AddListener(listener);
    root->AddChild(bar);
    // With two arguments SetPosition places the control. With three, as below, it sets the scroll
    // value.
    bar->SetPosition(100, 50);
    bar->SetSize(20, 200);
    bar->SetLineStep(50);
    // The order matters: the page is cut to the current total and the position is clamped to the
    // range both of them give, so total, page and position are set in that order.
    bar->SetTotal(1000);
    bar->SetPageSize(250);
    bar->SetPosition(position, true, false);
    // Lays out the thumb now, so that a press right after AddBar can hit it without a frame in
    // between.
    bar->Update();
    Settle();
    return bar;
  }

  // Delivers what is queued and forgets the commands seen so far.
  void Settle() {
    // Delivering before clearing matters: a message left in the queue would turn up later among
    // the commands of the step under test.
    RInput::DeliverQueuedMessages();
    receiver->commands.clear();
    listener->commands.clear();
  }

  // Runs one pointer event to completion: on return the bar has handled it, and the messages it
  // posted have been delivered too. In these tests 513 is a press, 512 a move, 514 a release and
  // 522 a wheel turn. The coordinates are screen positions.
  void Push(uint32_t message, float x, float y, uint32_t param = 0) {
    SetLastPointerPosition(x, y);
    RInputEvent event;
    event.uMessage = message;
    event.uParam = param;
    event.fX = x;
    event.fY = y;
    event.bHasPosition = true;
    event.iPointerCount = 1;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }

  // The clock moves before the tick, so the bar sees the new time. The default of 16 ms is also
  // the time unit of the fling velocity, so a velocity of 100 moves 100 units in one such frame.
  void Frame(int64_t ms = 16) {
    AdvanceClock(ms);
    root->Tick();
    RInput::DispatchPending(&app);
  }

  Root* root = nullptr;
  TestControl* receiver = nullptr;
  TestControl* listener = nullptr;
};

// ---------------------------------------------------------------------------
// Range.

struct ClampCase {
  float minimum, total, page, request;
  // The refused part is the request minus the accepted position, so it is positive past the end
  // and negative before the start. A request of 900 with the end at 1000 - 250 = 750 gives 150.
  float position, refused;
};

TEST_F(ScrollBarTest, SetPositionClampsToTheRangeAndAnswersTheRefusedPart) {
  const ClampCase cases[] = {
      {0, 1000, 250, 900, 750, 150},   // beyond the end
      {0, 1000, 250, -20, 0, -20},     // before the start
      {0, 1000, 250, 300, 300, 0},     // inside
      {0, 100, 200, 30, 0, -170},      // page >= total: v - page
      {100, 1000, 250, 50, 100, -50},  // minimum not 0
      {100, 1000, 250, 900, 850, 50},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "request " << c.request << " total " << c.total);
    RGUIScrollBarV bar(false);
    bar.SetMinimum(c.minimum);
    // A page above the total comes from a total that shrank afterwards.
    bar.SetTotal(std::max(c.total, c.page));
    bar.SetPageSize(c.page);
    // Changes only the row with page 200 and total 100. Setting that page after the small total
    // would have cut it to 100.
    bar.SetTotal(c.total);
    EXPECT_FLOAT_EQ(bar.SetPosition(c.request, true, false), c.refused);
    EXPECT_FLOAT_EQ(bar.GetPosition(), c.position);
  }
  RGUIScrollBarV bar(false);
  bar.SetTotal(100);
  bar.SetPageSize(200);
  EXPECT_FLOAT_EQ(bar.GetPageSize(), 100);  // the page never exceeds the total
  // Comparisons with a not-a-number value are false, so a clamp made of comparisons alone could
  // let it through. The bar must stay at 0 and refuse nothing.
  EXPECT_FLOAT_EQ(bar.SetPosition(std::nanf(""), true, false), 0);
  EXPECT_FLOAT_EQ(bar.GetPosition(), 0);

  // The position interface that ScrollIntoView uses moves and clamps too.
  RGUIScrollBarV other(false);
  other.SetTotal(1000);
  other.SetPageSize(250);
  RScrollPositionBar* moved = other.GetScrollPositionBar();
  ASSERT_EQ(moved, &other);
  moved->SetScrollPosition(900);
  EXPECT_FLOAT_EQ(moved->GetScrollPosition(), 750);
}

TEST_F(ScrollBarTest, APositionChangeIsPostedToListenersAndReceiverOnlyWhenItMoves) {
  ProbeBarV* bar = AddBar(100);
  // The bar already stands at 100 and AddBar has delivered its own notifications, so anything
  // recorded here would come from this repeated value.
  bar->SetPosition(100, true, false);
  RInput::DeliverQueuedMessages();
  EXPECT_TRUE(receiver->commands.empty());
  bar->SetPosition(200, true, false);
  EXPECT_TRUE(receiver->commands.empty());  // posted, not sent
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(receiver->commands, std::vector<int>{kPositionId});
  EXPECT_EQ(listener->commands, std::vector<int>{kPositionId});
}

TEST_F(ScrollBarTest, TheRangeAndPositionItHasMarkNoActivityAndNoLayout) {
  ProbeBarV* bar = AddBar(100);
  Frame();
  // Puts the frame time well past the last recorded activity, so that a setter marking activity
  // would show up as a changed time.
  AdvanceClock(1000);
  const int64_t activity = RInput::GetLastActivity();
  // Drops the damage left by building the bar and by the frame, so the mark checked below can come
  // only from the setters that follow.
  RFrameDamage::Reset();
  // As a panel's layout sets them at every pass.
  bar->SetLineStep(50);
  bar->SetMinimum(0);
  bar->SetTotal(1000);
  bar->SetPageSize(250);
  EXPECT_FLOAT_EQ(bar->SetPosition(100, true, false), 0);
  EXPECT_EQ(RInput::GetLastActivity(), activity);
  EXPECT_FALSE(RFrameDamage::IsMarked());
  EXPECT_FALSE(bar->bNeedsLayout);
  // A move is activity, and a new range lays the bar out again.
  bar->SetPosition(200, true, false);
  EXPECT_EQ(RInput::GetLastActivity(), RAppClock::GetFrameTime());
  EXPECT_TRUE(RFrameDamage::Take(RAppClock::GetFrameTime()));
  Frame();
  bar->SetTotal(2000);
  EXPECT_TRUE(bar->bNeedsLayout);
  RFrameDamage::Reset();
}

TEST_F(ScrollBarTest, TheAnimationDoublesItsStepUpToAnEighthOfTheRemainder) {
  ProbeBarV* bar = AddBar(0);
  bar->SetTotal(1000);
  bar->SetPageSize(100);
  bar->SetPositionAnimated(400);
  EXPECT_FLOAT_EQ(bar->GetPosition(), 0);
  EXPECT_FLOAT_EQ(bar->GetTargetPosition(), 400);
  std::vector<float> steps;
  float last = 0;
  // The limit of 200 frames makes an animation that does not end fail the checks below instead of
  // hanging the test.
  for (int i = 0; i < 200 && bar->IsAnimating(); ++i) {
    Frame();
    // Steps are differences of rounded positions, which is why the lower bound of 1 below is
    // checked with a small tolerance.
    steps.push_back(bar->GetPosition() - last);
    last = bar->GetPosition();
  }
  ASSERT_GE(steps.size(), 7u);
  // The first five steps sum to 62, which leaves 338. Doubling 32 would give 64, but an eighth of
  // 338 is 42.25, so the cap takes over. From there the steps shrink with the remainder.
  const float expected[] = {2, 4, 8, 16, 32, 42.25f};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(steps[i], expected[i]) << "step " << i;
  EXPECT_LT(steps[6], steps[5]);
  // Never below 1, except the last one that lands on the target.
  for (size_t i = 0; i + 1 < steps.size(); ++i) EXPECT_GE(steps[i], 1.0f - 1e-4f) << i;
  EXPECT_FLOAT_EQ(bar->GetPosition(), 400);
  EXPECT_FALSE(bar->IsAnimating());
}

TEST_F(ScrollBarTest, AFlingDecaysEachFrameAndStopsAtTheEndWithTheEdgeId) {
  ProbeBarV* bar = AddBar(0);
  bar->SetTotal(100000);
  bar->SetPageSize(250);
  bar->SetFlingVelocity(100 * 50, 16 * 50);  // 100 per frame
  EXPECT_FLOAT_EQ(bar->GetFlingVelocity(), 100);
  // A frame moves by the full velocity first and then multiplies it by 0.98. That gives position
  // 100 with velocity 98, then 198 with 96.04.
  Frame();
  EXPECT_FLOAT_EQ(bar->GetPosition(), 100);
  EXPECT_FLOAT_EQ(bar->GetFlingVelocity(), 98);
  Frame();
  EXPECT_FLOAT_EQ(bar->GetPosition(), 198);
  EXPECT_FLOAT_EQ(bar->GetFlingVelocity(), 96.04f);

  // Below 1 the fling ends after one more move.
  bar->SetFlingVelocity(0.9f, 16);
  const float before = bar->GetPosition();
  Frame();
  EXPECT_FLOAT_EQ(bar->GetPosition(), before + 0.9f);
  EXPECT_FLOAT_EQ(bar->GetFlingVelocity(), 0);

  // Meeting the end sends the edge id at once.
  bar->SetTotal(1000);
  bar->SetPosition(700, true, false);
  Settle();
  // The velocity is 80 per frame, so 700 + 80 would pass the end at 750. The bar stops there and
  // the velocity drops to 0.
  bar->SetFlingVelocity(80 * 16, 16);
  Frame();
  EXPECT_FLOAT_EQ(bar->GetPosition(), 750);
  EXPECT_FLOAT_EQ(bar->GetFlingVelocity(), 0);
  // Sent at once, ahead of the posted position change.
  EXPECT_EQ(receiver->commands, (std::vector<int>{kEdgeId, kPositionId}));
}

// The owner chooses how fast a fling dies out; a copy keeps the choice.
TEST_F(ScrollBarTest, AFlingSlowsByTheFactorTheOwnerChose) {
  struct Case {
    float decay;  // 0: the bar's own
    float secondFrameSpeed;
  };
  for (const Case& c : {Case{0, 98}, Case{0.9f, 90}, Case{0.5f, 50}}) {
    SCOPED_TRACE(c.decay);
    // Bars of earlier rounds stay under the root and tick as well, so the checks read only the bar
    // of their own round.
    ProbeBarV* bar = AddBar(0);
    if (c.decay != 0) bar->SetFlingDecay(c.decay);
    bar->SetTotal(100000);
    bar->SetPageSize(250);
    bar->SetFlingVelocity(100, 16);
    Frame();
    // The distance is 100 for each factor, because the factor is applied after the move and first
    // shows in the speed of the second frame.
    EXPECT_FLOAT_EQ(bar->GetPosition(), 100);
    EXPECT_FLOAT_EQ(bar->GetFlingVelocity(), c.secondFrameSpeed);
    RGUIScrollBarV copy(false);
    RGUIScrollBarV::CopyProperties(copy, *bar);
    EXPECT_FLOAT_EQ(copy.GetFlingDecay(), c.decay != 0 ? c.decay : 0.98f);
  }
}

// A zoomed or centred panel's range starts at its content's top over the
// zoom, above or below 0: the end lies at minimum + total - page.
TEST_F(ScrollBarTest, TheEndFollowsTheMinimumForTheEndTestsAndTheFling) {
  ProbeBarV* bar = AddBar();
  for (const float minimum : {100.0f, -100.0f}) {
    SCOPED_TRACE(testing::Message() << "minimum " << minimum);
    bar->SetMinimum(minimum);
    const float end = minimum + 1000 - 250;
    // The near zone is 30 scaled units deep. Half of it before the end is near but not at the end,
    // and twice of it is neither.
    const float near = DpiScaleY(30);
    struct EndCase {
      float position;
      bool atEnd, nearEnd;
    };
    for (const EndCase& c : {EndCase{end, true, true}, EndCase{end - near / 2, false, true},
                             EndCase{end - 2 * near, false, false}}) {
      bar->SetPosition(c.position, true, false);
      EXPECT_EQ(bar->IsAtEnd(), c.atEnd) << c.position;
      EXPECT_EQ(bar->IsNearEnd(), c.nearEnd) << c.position;
    }
    bar->SetPosition(minimum + 600, true, false);
    Settle();
    // 150 units remain to the end. The first five frames cover 30 + 29.4 + 28.8 + 28.2 + 27.7,
    // about 144, and the sixth meets the end. Decay alone would need well over 100 frames to fall
    // below 1.
    bar->SetFlingVelocity(30 * 16, 16);
    int frames = 0;
    for (; frames < 1000 && bar->GetFlingVelocity() != 0; ++frames) Frame();
    EXPECT_FLOAT_EQ(bar->GetPosition(), end);
    // Stopped by the end, not by decaying below 1 unit per frame.
    EXPECT_LT(frames, 20);
    EXPECT_EQ(std::count(receiver->commands.begin(), receiver->commands.end(), kEdgeId), 1);
  }
}

TEST_F(ScrollBarTest, FlingVelocityIsDistanceTimes16OverTheTimeWithinLimits) {
  struct Case {
    float distance;
    int64_t ms;
    float velocity;
  };
  // -30 units in 50 ms give -30 x 16 / 50 = -9.6. A time of 0 gives no velocity instead of a
  // division by zero, and 1e6 units in 1 ms are cut to the limit of 1000.
  const Case cases[] = {{-30, 50, -9.6f}, {0, 50, 0}, {30, 0, 0}, {1e6f, 1, 1000}, {-1e6f, 1, -1000}};
  for (const Case& c : cases) {
    RGUIScrollBarV bar(false);
    bar.SetFlingVelocity(c.distance, c.ms);
    EXPECT_FLOAT_EQ(bar.GetFlingVelocity(), c.velocity) << c.distance << " in " << c.ms;
  }
}

// ---------------------------------------------------------------------------
// Line steps.

struct LineCase {
  const char* name;
  float lineStep, position;
  float upTarget, downTarget;
};

// At 120 with a step of 50 the remainder is 20. Going up removes it and lands on 100, while going
// down adds it and lands on 140. Without a remainder both directions move a full step, and a step
// of 0 leaves the target where it is.
TEST_F(ScrollBarTest, LineStepsLandOnTheGridGoingUpAndMoveByTheRemainderGoingDown) {
  const LineCase cases[] = {
      {"misaligned", 50, 120, 100, 140},
      {"aligned", 50, 100, 50, 150},
      // A step under 1 (a zooming panel under 10 high) has no integer grid.
      {"fractional step", 0.5f, 3.2f, 2.7f, 3.7f},
      {"no step", 0, 120, 120, 120},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIScrollBarV bar(false);
    bar.SetTotal(1000);
    bar.SetPageSize(100);
    bar.SetLineStep(c.lineStep);
    bar.SetPosition(c.position, true, false);
    bar.LineUp();
    EXPECT_FLOAT_EQ(bar.GetTargetPosition(), c.upTarget);
    // No frame has run, so the position is still the starting one. Stopping drops the pending
    // upward target, and the step down starts from that position.
    bar.StopAnimation(true);
    bar.LineDown();
    EXPECT_FLOAT_EQ(bar.GetTargetPosition(), c.downTarget);
  }
}

TEST_F(ScrollBarTest, LineStepsUseTheFixedStepInAContainerWithoutZoomAndStopAtTheEnds) {
  for (const bool zoom : {false, true}) {
    auto* parent = new Container(zoom);
    auto* bar = new RGUIScrollBarV(false);
    parent->AddChild(bar);
    bar->SetTotal(1000);
    bar->SetPageSize(100);
    bar->SetLineStep(50);
    bar->SetPosition(500, true, false);
    bar->LineDown();
    // 500 lies on the grid of 50, so the zooming parent gives a full line step. The parent without
    // zoom replaces the line step by 45 scaled units.
    EXPECT_FLOAT_EQ(bar->GetTargetPosition(), zoom ? 550 : 500 + DpiScaleY(45));
    parent->DeleteLater();
  }
  RGUIScrollBarV bar(false);
  bar.SetTotal(1000);
  bar.SetPageSize(100);
  bar.SetLineStep(50);
  bar.SetPosition(70, true, false);
  bar.SetPositionAnimated(10);
  bar.LineUp();  // the target passes the start: the position jumps there
  EXPECT_FLOAT_EQ(bar.GetPosition(), 0);
  // Stopped first, so that the check after the next LineUp shows whether that call itself started
  // an animation.
  bar.StopAnimation(true);
  bar.LineUp();  // at the start: nothing
  EXPECT_FALSE(bar.IsAnimating());
  bar.SetPosition(880, true, false);
  bar.LineDown();  // 880 + 30 passes the end 900
  EXPECT_FLOAT_EQ(bar.GetPosition(), 900);
  bar.StopAnimation(true);
  bar.LineDown();  // at the end: nothing
  EXPECT_FALSE(bar.IsAnimating());
}

// ---------------------------------------------------------------------------
// Layout.

TEST_F(ScrollBarTest, TheThumbShowsThePageWithinTheTrackAndNeedsALineStep) {
  ProbeBarV* bar = AddBar(375);
  // Without the loaded sprites the thumb's ends would have no image heights, and the geometry
  // checks below would mean little.
  ASSERT_NE(bar->sprThumbStart.GetAnimation(), nullptr);
  ASSERT_TRUE(bar->bThumbLaidOut);
  // Track 200 for 1000: the thumb starts at 375 / 5 and is 250 / 5 long.
  const float start = bar->sprThumbStart.GetY();
  const float end = bar->sprThumbEnd.GetY() + bar->sprThumbEnd.GetHeight();
  EXPECT_FLOAT_EQ(start, 75);
  // The length follows the page, 250 / 5 = 50, but is never shorter than the two end pieces
  // together, so the expectation holds for larger sprites too.
  EXPECT_NEAR(end - start, std::max(50.0f, bar->sprThumbStart.GetHeight() +
                                               bar->sprThumbEnd.GetHeight()),
              1e-3);
  EXPECT_FLOAT_EQ(bar->sprThumbBody.GetY(), start + bar->sprThumbStart.GetHeight());
  EXPECT_FLOAT_EQ(bar->sprBackground.GetHeight(), 200);

  bar->SetPosition(750, true, false);
  bar->Update();
  EXPECT_NEAR(bar->sprThumbEnd.GetY() + bar->sprThumbEnd.GetHeight(), 200, 1e-3);

  bar->SetLineStep(0);
  bar->Update();
  EXPECT_FALSE(bar->bThumbLaidOut);
  // The step is restored so that the page filling the whole range is the only reason left for the
  // missing thumb.
  bar->SetLineStep(50);
  bar->SetPageSize(1000);  // everything visible
  bar->Update();
  EXPECT_FALSE(bar->bThumbLaidOut);
}

TEST_F(ScrollBarTest, TheHorizontalBarIsTypeNineAndLaysOutAlongX) {
  ProbeBarH bar(false);
  EXPECT_EQ(bar.ctControlType, 9);
  EXPECT_TRUE(bar.IsScrollBarH());
  EXPECT_FALSE(bar.IsScrollBarV());
  EXPECT_FLOAT_EQ(bar.iWidth, 100);
  // The thickness comes from the image size across the bar: the height for a horizontal bar and
  // the width for a vertical one, each times 0.7.
  EXPECT_FLOAT_EQ(bar.GetThickness(), 0.7f * bar.sprThumbBody.GetImageHeight());
  bar.SetSize(200, 20);
  bar.SetLineStep(50);
  bar.SetTotal(1000);
  bar.SetPageSize(250);
  bar.SetPosition(375, true, false);
  bar.Update();
  ASSERT_TRUE(bar.bThumbLaidOut);
  EXPECT_FLOAT_EQ(bar.sprThumbStart.GetX(), 75);
  EXPECT_FLOAT_EQ(bar.sprThumbStart.GetY(), 0);
  EXPECT_FLOAT_EQ(bar.sprThumbStart.GetHeight(), 20);

  RGUIScrollBarV vertical(false);
  EXPECT_EQ(vertical.ctControlType, 10);
  EXPECT_TRUE(vertical.IsScrollBarV());
  EXPECT_FLOAT_EQ(vertical.GetThickness(), 0.7f * vertical.sprThumbBody.GetImageWidth());
  EXPECT_FLOAT_EQ(vertical.iHeight, 100);
}

TEST_F(ScrollBarTest, TheFactoryMakesBothBarsAndCloningCopiesTheRange) {
  struct Case {
    int type;
    bool horizontal;
  };
  for (const Case c : {Case{9, true}, Case{10, false}}) {
    RGUIControl* made = CreateControlByType(c.type, false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->IsScrollBarH(), c.horizontal);
    // The cast holds for type 9 as well, because the horizontal bar derives from the vertical one.
    auto* bar = static_cast<RGUIScrollBarV*>(made);
    bar->SetTotal(500);
    bar->SetPageSize(100);
    bar->SetPosition(120, true, false);
    RGUIControl* copy = CreateControlByType(c.type, false);
    // The target comes first and the source second. Swapped arguments would overwrite the bar that
    // was just set up.
    RGUIScrollBarV::CopyProperties(*copy, *made);
    EXPECT_FLOAT_EQ(static_cast<RGUIScrollBarV*>(copy)->GetPosition(), 120);
    EXPECT_FLOAT_EQ(static_cast<RGUIScrollBarV*>(copy)->GetTotal(), 500);
    delete made;
    delete copy;
  }
}

// ---------------------------------------------------------------------------
// Input through the ring.

TEST_F(ScrollBarTest, DraggingTheThumbMovesByTheRangeOverTheTrack) {
  ProbeBarV* bar = AddBar(375);
  // The thumb spans y 125 .. 175 on screen (bar at y 50).
  Push(513, 110, 150);
  EXPECT_TRUE(bar->IsDragging());
  EXPECT_EQ(receiver->commands, std::vector<int>{kDragStartId});
  Push(512, 110, 170);  // 20 pixels = 100 units
  EXPECT_FLOAT_EQ(bar->GetPosition(), 475);
  EXPECT_TRUE(bar->WasChangedByUser());
  Push(512, 110, 400);  // far beyond: clamped
  EXPECT_FLOAT_EQ(bar->GetPosition(), 750);
  // The release moves nothing more and adds only the drag end id to the list.
  Push(514, 110, 400);
  EXPECT_FALSE(bar->IsDragging());
  // Each move is sent at once and also posted by the position change.
  const std::vector<int> expected{kDragStartId, kPositionId, kPositionId,
                                  kPositionId, kPositionId, kDragEndId};
  EXPECT_EQ(receiver->commands, expected);
  EXPECT_EQ(listener->commands, expected);
}

TEST_F(ScrollBarTest, APressOnTheTrackJumpsTheNearEdgeOfTheThumbToThePointer) {
  struct Case {
    float y;
    float position;
  };
  // Thumb at 125 .. 175 on screen for position 375; 1 pixel is 5 units.
  for (const Case c : {Case{105, 275}, Case{195, 475}}) {
    ProbeBarV* bar = AddBar(375);
    Push(513, 110, c.y);
    Push(514, 110, c.y);
    EXPECT_FLOAT_EQ(bar->GetPosition(), c.position) << "press at " << c.y;
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(receiver->commands, std::vector<int>{kPositionId});
    // The next round puts its bar at the same place, so this one leaves the root first and cannot
    // take that press.
    root->RemoveChild(bar);
    bar->DeleteLater();
    Settle();
  }
}

TEST_F(ScrollBarTest, TheWheelStepsALineInsideItsRectangleOnly) {
  ProbeBarV* bar = AddBar(500);
  const uint32_t towardsTop = 120u << 16;
  // The turn is a signed value in the upper 16 bits. Going through the 16-bit type keeps the bits
  // of -120, 0xFF88, and gives 0xFF880000 without sign bits spilling over.
  const uint32_t towardsUser = static_cast<uint32_t>(static_cast<uint16_t>(-120)) << 16;
  Push(522, 300, 300, towardsTop);  // wheel disabled
  EXPECT_FLOAT_EQ(bar->GetTargetPosition(), 500);
  bar->SetWheelEnabled(true);
  // The pointer at 300, 300 is outside the bar itself but inside this rectangle, so the wheel
  // works over an area larger than the bar.
  bar->SetWheelRect({0, 0, 400, 400});
  Push(522, 300, 300, towardsTop);
  EXPECT_FLOAT_EQ(bar->GetTargetPosition(), 450);
  EXPECT_EQ(receiver->commands, std::vector<int>{kPositionId});
  // Brings the target back to the position, which is still 500 because no frame has run, so the
  // next turn is measured from there.
  bar->StopAnimation(true);
  Push(522, 300, 300, towardsUser);
  EXPECT_FLOAT_EQ(bar->GetTargetPosition(), 550);
  bar->StopAnimation(true);
  Push(522, 500, 300, towardsTop);  // outside the wheel rectangle
  EXPECT_FLOAT_EQ(bar->GetTargetPosition(), 500);
}

TEST_F(ScrollBarTest, HoldingAnArrowStepsAtThePressAndThenEvery60Ms) {
  ProbeBarV* bar = AddBar(500);
  bar->sprStartArrow.SetAnimationGroup(u"GUI/ScrollBars/Default");
  bar->sprStartArrow.SetAnimation(u"ArrowUp");
  ASSERT_NE(bar->sprStartArrow.GetAnimation(), nullptr);
  bar->Update();
  // The bar's top is at 50, so this press lands 2 pixels inside the start arrow that Update has
  // just laid out.
  Push(513, 110, 52);
  ASSERT_TRUE(bar->bStartArrowPressed);
  EXPECT_FLOAT_EQ(bar->GetTargetPosition(), 450);
  const int64_t pressed = bar->tArrowPress;
  // 59 ms is just short of the interval and leaves the stored time alone. The next millisecond
  // completes 60, and the stored time moves on, so the following repeat counts from there.
  Frame(59);
  EXPECT_EQ(bar->tArrowPress, pressed);
  Frame(1);
  EXPECT_EQ(bar->tArrowPress, pressed + 60);
  EXPECT_TRUE(bar->WasChangedByUser());
  // Leaving the arrow releases it.
  Push(512, 110, 150);
  EXPECT_FALSE(bar->bStartArrowPressed);
  // 100 ms would be enough for another repeat if the arrow were still held.
  Frame(100);
  EXPECT_EQ(bar->tArrowPress, pressed + 60);
}

TEST_F(ScrollBarTest, AHiddenOrDisabledBarTakesNoInput) {
  ProbeBarV* bar = AddBar(375);
  bar->SetVisible(false);
  // The same point starts a drag when a bar at 375 is shown and enabled, so a missing drag here is
  // due to the hidden state.
  Push(513, 110, 150);
  EXPECT_FALSE(bar->IsDragging());
  bar->SetVisible(true);
  // The bar is visible again by now, so the second press tests the disabled state alone.
  bar->SetEnabled(false, false);
  Push(513, 110, 150);
  EXPECT_FALSE(bar->IsDragging());
}

}  // namespace
