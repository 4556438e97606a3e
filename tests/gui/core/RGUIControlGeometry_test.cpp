/*
 * Drives bare controls by hand and checks how they animate, measure their children and find their
 * place on the screen. Time moves only through AdvanceClock, and a step is taken at each Update,
 * so every expected position can be worked out on paper. Most tests clear a flag or a counter,
 * make one call and look at what that call alone has set. Small subclasses supply a zooming scroll
 * container, count updates or count layout notices. The last part compares a control that holds
 * its record of rarely used values with one that does not, and checks when that record is given
 * back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "foundation/RXMLTag.h"
#include "render/RFrameDamage.h"
#include "render/RSprite9PcComposite.h"
#include "render/RSpritePathAdvance.h"

namespace {

// A scroll container with a fixed zoom and content offsets.
class ZoomingContainer : public TestControl {
 public:
  ZoomingContainer(float zoom, float offsetX, float offsetY, bool allowH, bool allowV)
      : TestControl(7), zoom(zoom), offsetX(offsetX), offsetY(offsetY), allowH(allowH),
        allowV(allowV) {}
  bool IsScrollContainer() const override { return true; }
  float GetZoomValue() const override { return zoom; }
  float GetContentOffsetX() const override { return offsetX; }
  float GetContentOffsetY() const override { return offsetY; }
  bool GetAllowHorizontalScroll() const override { return allowH; }
  bool GetAllowVerticalScroll() const override { return allowV; }
  // Public and read at each call, so a test can change the container midway, as one does with
  // allowV.
  float zoom, offsetX, offsetY;
  bool allowH, allowV;
};

// Counts its updates; optionally adds a sibling from inside its update.
class CountingControl : public TestControl {
 public:
  void Update() override {
    ++updates;
    if (addSiblingOnUpdate && parent) {
      // Cleared before adding, so further updates of this control do not add more siblings.
      addSiblingOnUpdate = false;
      parent->AddChild(new TestControl());
    }
    RGUIControl::Update();
  }
  int updates = 0;
  bool addSiblingOnUpdate = false;
};

// Records the layout notices it receives from its animating children.
class NoticedParent : public TestControl {
 public:
  // Does not pass the notice on to the base class, so counting is all that happens here.
  void OnLayoutInvalidated() override { ++notices; }
  int notices = 0;
};

// The parent owns the child. Adding comes before placing, so the setters already run with a
// parent, which may then receive notices.
TestControl* AddAt(RGUIControl& parent, float x, float y, float w, float h) {
  auto* child = new TestControl();
  parent.AddChild(child);
  child->SetPosition(x, y);
  child->SetSize(w, h);
  return child;
}

// The order is top, left, bottom, right, not x, y, width, height: a 30 x 40 control at (10, 20) is
// (20, 10, 60, 40).
void ExpectRect(const RRectF& actual, float top, float left, float bottom, float right) {
  EXPECT_FLOAT_EQ(actual.top, top);
  EXPECT_FLOAT_EQ(actual.left, left);
  EXPECT_FLOAT_EQ(actual.bottom, bottom);
  EXPECT_FLOAT_EQ(actual.right, right);
}

using RGUIControlGeometryTest = GuiTest;

// ---------------------------------------------------------------------------
// Animation steps.

struct AnimationCase {
  const char* name;
  float speed;
  // May list just the beginning of a run, as the adaptive case does; values after the listed ones
  // are checked by the general rules in the loop.
  std::vector<float> expected;  // x after each update until it reaches 100
};

TEST_F(RGUIControlGeometryTest, XAnimationStepsThenClearsTheTargetOneStepLater) {
  // Speed 0 covers an eighth of the remaining way: 12.5 of 100, then 10.9375 of 87.5, which gives
  // 23.4375. A fixed speed adds itself and is clamped at the target, so 30 goes 30, 60, 90, 100
  // and 250 arrives at once.
  const AnimationCase cases[] = {
      {"adaptive", 0, {12.5f, 23.4375f, 33.0078125f}},
      {"fixed 30", 30, {30, 60, 90, 100}},
      {"fixed beyond the rest", 250, {100}},
  };
  for (const AnimationCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestControl control;
    control.AnimateX(100, c.speed);
    ASSERT_TRUE(IsTargetSet(control.RawTargetX()));
    std::vector<float> seen;
    float previous = 0;
    int guard = 0;
    // The exact comparison works because the last step is clamped onto the target. The guard ends
    // the loop if a control never arrives.
    while (control.iRelativeX != 100 && ++guard < 1000) {
      // Cleared before each update, so the flag checked below was set by this very step.
      control.bNeedsLayout = false;
      control.Update();
      EXPECT_TRUE(control.bNeedsLayout);
      const float step = control.iRelativeX - previous;
      // Only the final, clamped step may be shorter than half a pixel.
      if (control.iRelativeX != 100) {
        EXPECT_GE(step, 0.5f);
      }
      EXPECT_GT(step, 0.0f);
      EXPECT_LE(control.iRelativeX, 100.0f);
      previous = control.iRelativeX;
      seen.push_back(control.iRelativeX);
      // Arrival does not clear the target yet.
      EXPECT_TRUE(IsTargetSet(control.RawTargetX()));
    }
    // Also keeps the indexing below within the recorded values.
    ASSERT_GE(seen.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_FLOAT_EQ(seen[i], c.expected[i]) << i;
    // An eighth of the rest alone would creep up to the target. Once less than 4 remain, the
    // half-pixel minimum takes over and needs at most 8 more steps.
    if (c.speed == 0) {
      EXPECT_LT(seen.size(), 100u);
    }
    // This extra update clears the target without moving the control.
    control.Update();
    EXPECT_FALSE(IsTargetSet(control.RawTargetX()));
    EXPECT_FLOAT_EQ(control.iRelativeX, 100.0f);
  }
}

TEST_F(RGUIControlGeometryTest, AllFourValuesStepTogetherAndShrinkingWorksToo) {
  TestControl control;
  control.SetPosition(100, 100);
  control.SetSize(100, 100);
  control.AnimateToPosition(50, 150, 10);
  // No speed is passed, and the 10 from the call before stays in force for all four values.
  control.AnimateToSize(80, 120);
  EXPECT_FLOAT_EQ(control.GetAnimationSpeed(), 10.0f);
  control.Update();
  EXPECT_FLOAT_EQ(control.iRelativeX, 90.0f);
  EXPECT_FLOAT_EQ(control.iRelativeY, 110.0f);
  EXPECT_FLOAT_EQ(control.iWidth, 90.0f);
  EXPECT_FLOAT_EQ(control.iHeight, 110.0f);
  // The cached rectangles follow the step.
  ExpectRect(control.rParentRect, 110, 90, 220, 180);
  control.Update();
  EXPECT_FLOAT_EQ(control.iWidth, 80.0f);
  EXPECT_FLOAT_EQ(control.iHeight, 120.0f);
  // The size reached its targets one update earlier and is released now, while x has come from 100
  // to 70 and is still heading for 50.
  control.Update();
  EXPECT_FALSE(IsTargetSet(control.RawTargetWidth()));
  EXPECT_FALSE(IsTargetSet(control.RawTargetHeight()));
  EXPECT_TRUE(IsTargetSet(control.RawTargetX()));
}

TEST_F(RGUIControlGeometryTest, ANegativeFixedSpeedStillApproachesTheTarget) {
  TestControl control;
  control.AnimateX(100);
  control.SetAnimationSpeed(-30);
  control.Update();
  EXPECT_FLOAT_EQ(control.iRelativeX, 30.0f);
  // The fixed speed survives the new target: 30 less 30 is 0 in one update, where the adaptive
  // pace would have reached just 26.25.
  control.AnimateX(0);
  control.Update();
  EXPECT_FLOAT_EQ(control.iRelativeX, 0.0f);
}

TEST_F(RGUIControlGeometryTest, AnimatingToWhereItIsOrHeadsSetsNothing) {
  TestControl control;
  control.SetPosition(10, 20);
  control.bNeedsLayout = false;
  control.AnimateX(10, 7);
  control.AnimateTo({10, 20});
  EXPECT_FALSE(IsTargetSet(control.RawTargetX()));
  EXPECT_FALSE(IsTargetSet(control.RawTargetY()));
  EXPECT_FALSE(control.bNeedsLayout);
  // The speed is taken even when nothing moves.
  EXPECT_FLOAT_EQ(control.GetAnimationSpeed(), 7.0f);

  control.AnimateY(50);
  EXPECT_TRUE(control.bNeedsLayout);
  control.bNeedsLayout = false;
  // The control is still at 20 here; asking again for the target it already heads for must not
  // invalidate the layout.
  control.AnimateY(50);
  EXPECT_FALSE(control.bNeedsLayout);
  EXPECT_FLOAT_EQ(control.GetTargetY(), 50.0f);

  // Size targets invalidate everything.
  control.bNeedsRebuild = false;
  control.AnimateWidth(40);
  EXPECT_TRUE(control.bNeedsRebuild);
  // The preferred size answers the target where there is one, and the current value otherwise,
  // here a height of 0.
  EXPECT_FLOAT_EQ(control.GetPreferredWidth(), 40.0f);
  EXPECT_FLOAT_EQ(control.GetPreferredHeight(), 0.0f);
  // Mixes targets and current values: top is the target 50, left the current 10, right 10 + 40,
  // and bottom 50 plus a height of 0.
  ExpectRect(control.GetTargetRect(), 50, 10, 50, 50);
}

// A layout pass asks for its targets at every update: one asked for again
// is no move and keeps the loop at its slow pace; a new one is activity.
TEST_F(RGUIControlGeometryTest, ATargetAskedForAgainMarksNoActivity) {
  using Animate = void (*)(TestControl&, float);
  // Lambdas without captures convert to plain function pointers, so one table can hold calls that
  // differ in their number of arguments.
  const std::vector<std::pair<const char*, Animate>> cases = {
      {"AnimateX", [](TestControl& c, float v) { c.AnimateX(v); }},
      {"AnimateY", [](TestControl& c, float v) { c.AnimateY(v); }},
      {"AnimateToPosition", [](TestControl& c, float v) { c.AnimateToPosition(v, v); }},
      {"AnimateWidth", [](TestControl& c, float v) { c.AnimateWidth(v); }},
      {"AnimateHeight", [](TestControl& c, float v) { c.AnimateHeight(v); }},
      {"AnimateToSize", [](TestControl& c, float v) { c.AnimateToSize(v, v); }},
  };
  for (const auto& [name, animate] : cases) {
    SCOPED_TRACE(name);
    TestControl control;
    control.SetPosition(30, 30);
    control.SetSize(30, 30);
    // Moves the frame time past the last activity. Without the gap, a call that wrongly marks
    // activity could not be told from one that does not.
    AdvanceClock(1000);
    const int64_t before = RInput::GetLastActivity();
    ASSERT_LT(before, RAppClock::GetFrameTime());
    animate(control, 30);  // where it is
    EXPECT_EQ(RInput::GetLastActivity(), before);
    animate(control, 60);
    EXPECT_EQ(RInput::GetLastActivity(), RAppClock::GetFrameTime());
    AdvanceClock(1000);
    animate(control, 60);  // where it heads
    // The last activity is still that of the new target one clock step ago, hence exactly 1000
    // behind.
    EXPECT_EQ(RInput::GetLastActivity(), RAppClock::GetFrameTime() - 1000);
  }
}

TEST_F(RGUIControlGeometryTest, AFutureStartTimeKeepsTheControlStillButInvalidated) {
  TestControl control;
  control.SetAnimationStart(RAppClock::GetFrameTime() + 500);
  control.AnimateX(100);
  for (int i = 0; i < 3; ++i) {
    control.bNeedsLayout = false;
    control.Update();
    EXPECT_TRUE(control.bNeedsLayout);
    EXPECT_FLOAT_EQ(control.iRelativeX, 0.0f);
    AdvanceClock(100);
  }
  // Three steps of 100 and this one reach the start time exactly, and the animation begins there.
  // It takes an ordinary first eighth, 12.5, without making up for the wait, and the start time
  // goes back to 0.
  AdvanceClock(200);
  control.Update();
  EXPECT_EQ(control.GetAnimationStart(), 0);
  EXPECT_FLOAT_EQ(control.iRelativeX, 12.5f);
}

TEST_F(RGUIControlGeometryTest, AnAnimationStepTellsTheParent) {
  NoticedParent parent;
  auto* child = AddAt(parent, 0, 0, 10, 10);
  // Adding and placing the child may have sent notices already, so counting starts here.
  parent.notices = 0;
  child->Update();
  EXPECT_EQ(parent.notices, 0);
  child->AnimateX(5);
  child->Update();
  EXPECT_EQ(parent.notices, 1);
}

// ---------------------------------------------------------------------------
// Update over the children.

struct RangeCase {
  const char* name;
  int first, last;
  bool hidden;
  std::vector<int> expected;  // updates per child
};

TEST_F(RGUIControlGeometryTest, UpdateVisitsTheVisibleRangeOnly) {
  // Both ends are inclusive, and -1, -1 means no range. A range that does not fit is not trimmed:
  // with four children, 0 to 4 visits none of them, and neither does -1 to 2.
  const RangeCase cases[] = {
      {"no range", -1, -1, false, {1, 1, 1, 1}},
      {"range", 1, 2, false, {0, 1, 1, 0}},
      {"single", 3, 3, false, {0, 0, 0, 1}},
      {"reversed", 2, 1, false, {0, 0, 0, 0}},
      {"past the end", 0, 4, false, {0, 0, 0, 0}},
      {"negative first", -1, 2, false, {0, 0, 0, 0}},
      {"hidden parent", -1, -1, true, {0, 0, 0, 0}},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new parent and new children for each case, because the counters would otherwise add up.
    TestControl parent;
    std::vector<CountingControl*> children;
    for (int i = 0; i < 4; ++i) {
      children.push_back(new CountingControl());
      parent.AddChild(children.back());
    }
    ASSERT_EQ(parent.GetChildCount(), 4);
    parent.SetVisibleRange(c.first, c.last);
    parent.bVisible = !c.hidden;
    parent.Update();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(children[i]->updates, c.expected[i]) << i;
  }
}

TEST_F(RGUIControlGeometryTest, UpdateStopsWhenAChildChangesTheChildCount) {
  TestControl parent;
  std::vector<CountingControl*> children;
  for (int i = 0; i < 3; ++i) {
    children.push_back(new CountingControl());
    parent.AddChild(children.back());
  }
  // The middle child raises the count from 3 to 4 during the pass. The loop must stop there and
  // not go on over a list that changed under it, so the third child gets no update.
  children[1]->addSiblingOnUpdate = true;
  parent.Update();
  ASSERT_EQ(parent.GetChildCount(), 4);
  EXPECT_EQ(children[0]->updates, 1);
  EXPECT_EQ(children[1]->updates, 1);
  EXPECT_EQ(children[2]->updates, 0);
}

// ---------------------------------------------------------------------------
// Decorations.

TEST_F(RGUIControlGeometryTest, ShadowAndFrameFollowTheControlSize) {
  TestControl control;
  // The decoration is given its control, and its sprite is supplied separately; here the test
  // provides both.
  control.dropShadow = std::make_unique<RGUIDropShadow>(&control);
  control.dropShadow->sprite = std::make_unique<RSpritePathAdvance>();
  control.controlFrame = std::make_unique<RGUIControlFrame>(&control);
  control.controlFrame->sprite = std::make_unique<RSprite9PcComposite>();
  control.controlFrame->fOffsetX = 1;
  control.controlFrame->fOffsetY = 2;
  control.controlFrame->fMargin = 5;

  control.SetSize(100, 60);
  control.Update();
  // Used again after the later updates, so an update has to keep the same sprite object and change
  // its contents.
  RSpritePathAdvance& shadow = *control.dropShadow->sprite;
  EXPECT_TRUE(control.dropShadow->bOn);
  EXPECT_TRUE(shadow.bPathIsShadow);
  EXPECT_FLOAT_EQ(shadow.fLineWidth, 20.0f);
  ASSERT_FALSE(shadow.GetPoints().empty());
  // Starts beyond any real coordinate, so the first point replaces all four values and the loop
  // leaves the bounding box of the path.
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (const RPointF& p : shadow.GetPoints()) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  // The path runs 13.32 inside each edge, so for 100 x 60 it ends at 86.68 and 46.68.
  EXPECT_NEAR(minX, 13.32f, 1e-4f);
  EXPECT_NEAR(minY, 13.32f, 1e-4f);
  EXPECT_NEAR(maxX, 100 - 13.32f, 1e-4f);
  EXPECT_NEAR(maxY, 60 - 13.32f, 1e-4f);
  const size_t pointCount = shadow.GetPoints().size();

  // The frame surrounds the control by its margin on every side.
  RSprite9PcComposite& frame = *control.controlFrame->sprite;
  EXPECT_TRUE(frame.IsVisible());
  // A margin of 5 on both sides gives 110 x 70, and the offsets 1 and 2 less the margin put the
  // frame at (-4, -3).
  EXPECT_FLOAT_EQ(frame.GetWidth(), 110.0f);
  EXPECT_FLOAT_EQ(frame.GetHeight(), 70.0f);
  EXPECT_FLOAT_EQ(frame.GetX(), 1 - 5.0f);
  EXPECT_FLOAT_EQ(frame.GetY(), 2 - 5.0f);

  // A second update rebuilds the path instead of adding to it.
  control.Update();
  EXPECT_EQ(shadow.GetPoints().size(), pointCount);

  control.SetSize(100, 20);
  // At a height of 20, two insets of 13.32 are more than the control has. Shadow and frame both go
  // off, and the old path is emptied as well. Called directly, so no full update is needed for
  // this.
  control.UpdateDecorations();
  EXPECT_FALSE(control.dropShadow->bOn);
  EXPECT_TRUE(shadow.GetPoints().empty());
  EXPECT_FALSE(frame.IsVisible());
}

// ---------------------------------------------------------------------------
// Bounds.

TEST_F(RGUIControlGeometryTest, ChildrenBoundsWithoutChildrenAreZero) {
  TestControl parent;
  // Without children the margins are not applied either; otherwise 10 and the divisor 2 would give
  // -5 on the top and left.
  ExpectRect(parent.GetChildrenBounds(2, 10, 10), 0, 0, 0, 0);
  ExpectRect(parent.GetChildrenOwnBounds(2, 10, 10), 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(parent.GetFitScale(100, 0, 0), 1.0f);  // nothing to fit
  const RPointF extent = parent.GetChildrenExtent();
  EXPECT_FLOAT_EQ(extent.x, 0.0f);
  EXPECT_FLOAT_EQ(extent.y, 0.0f);
}

TEST_F(RGUIControlGeometryTest, ChildrenBoundsCoverOrdinaryChildrenAndTheirAttachments) {
  TestControl parent;
  AddAt(parent, 10, 20, 30, 40);             // (20, 10, 60, 40)
  auto* moving = AddAt(parent, 50, 5, 10, 10);
  moving->AnimateToPosition(60, 70);         // target (70, 60, 80, 70)
  // Attached to the container: never widens its children's bounds.
  auto* attached = AddAt(parent, -500, -500, 2000, 2000);
  // The relationship makes the child an attachment of its parent. Its huge size would dominate
  // every result below if it were counted.
  attached->ApplyParentRelationship(1);
  ASSERT_EQ(parent.GetAttachedControls().count(attached), 1u);

  ExpectRect(parent.GetChildrenBounds(1, 0, 0), 20, 10, 80, 70);
  EXPECT_FLOAT_EQ(parent.GetFitScale(120, 0, 0), 2.0f);  // 60 on the longer side
  // Margins first, then the divisor.
  ExpectRect(parent.GetChildrenBounds(2, 4, 6), 7, 3, 43, 37);
  ExpectRect(parent.GetChildrenOwnBounds(1, 0, 0), 20, 10, 80, 70);
  // The extent is the far right and bottom edge at the target place: 60 + 10 and 70 + 10, not the
  // 60 and 15 of the current one.
  const RPointF extent = parent.GetChildrenExtent();
  EXPECT_FLOAT_EQ(extent.x, 70.0f);
  EXPECT_FLOAT_EQ(extent.y, 80.0f);

  // A child's own attachment, relative to that child, does count.
  auto* grandchild = AddAt(*moving, 100, -80, 5, 5);
  grandchild->ApplyParentRelationship(1);
  ASSERT_EQ(moving->GetAttachedControls().count(grandchild), 1u);
  ExpectRect(moving->GetBoundsWithAttached(), -10, 60, 80, 165);
  ExpectRect(parent.GetChildrenBounds(1, 0, 0), -10, 10, 80, 165);
  ExpectRect(parent.GetChildrenOwnBounds(1, 0, 0), 20, 10, 80, 70);
  // The current variant starts from the parent's present place (50, 5), so the attachment's top is
  // 5 - 80 = -75. The target variant below starts from (60, 70) and gets -10.
  const RPointF topLeft = moving->GetTopLeftWithAttached();
  EXPECT_FLOAT_EQ(topLeft.x, 50.0f);
  EXPECT_FLOAT_EQ(topLeft.y, -75.0f);
  const RPointF targetTopLeft = moving->GetTargetTopLeftWithAttached();
  EXPECT_FLOAT_EQ(targetTopLeft.x, 60.0f);
  EXPECT_FLOAT_EQ(targetTopLeft.y, -10.0f);
}

TEST_F(RGUIControlGeometryTest, MeasureChildrenHeightSpansTheVisibleChildren) {
  TestControl parent;
  parent.SetSize(200, 300);
  AddAt(parent, 0, 10, 50, 40);
  AddAt(parent, 0, 60, 50, 20);
  // The span is counted from 0 and not from the topmost child at 10, so it ends at 60 + 20 = 80.
  EXPECT_FLOAT_EQ(parent.MeasureChildrenHeight(120, 500), 80.0f);
  // The trial size is undone.
  EXPECT_FLOAT_EQ(parent.iWidth, 200.0f);
  EXPECT_FLOAT_EQ(parent.iHeight, 300.0f);

  auto* hidden = AddAt(parent, 0, 200, 50, 50);
  hidden->bVisible = false;
  // The hidden child ends at 250 and would set the height if it were counted.
  EXPECT_FLOAT_EQ(parent.MeasureChildrenHeight(200, 300), 80.0f);
  AddAt(parent, 0, -15, 50, 5);
  // A child above the upper edge extends the span upwards: 80 + 15 = 95.
  EXPECT_FLOAT_EQ(parent.MeasureChildrenHeight(200, 300), 95.0f);
}

TEST_F(RGUIControlGeometryTest, MeasureChildrenHeightAtItsOwnSizeWithNothingPendingChangesNothing) {
  TestControl parent;
  parent.SetSize(200, 300);
  AddAt(parent, 0, 10, 50, 40);
  AddAt(parent, 0, 60, 50, 20);
  // Brings the layout up to date. The ASSERT confirms it, because a layout still pending would
  // hide whether measuring set the flag.
  parent.Tick();
  ASSERT_FALSE(parent.bNeedsLayout);
  // The damage mark is shared state, so it is cleared here to catch only what measuring marks, and
  // again at the end so nothing stays behind.
  RFrameDamage::Reset();
  EXPECT_FLOAT_EQ(parent.MeasureChildrenHeight(200, 300), 80.0f);
  EXPECT_FALSE(parent.bNeedsLayout);
  EXPECT_FALSE(parent.bNeedsRebuild);
  EXPECT_FALSE(RFrameDamage::IsMarked());
  // A trial size is laid out, and the layout it leaves is pending.
  EXPECT_FLOAT_EQ(parent.MeasureChildrenHeight(120, 300), 80.0f);
  EXPECT_TRUE(parent.bNeedsLayout);
  RFrameDamage::Reset();
}

TEST_F(RGUIControlGeometryTest, MeasureChildrenHeightKeepsARunningSizeAnimation) {
  TestControl parent;
  parent.SetSize(100, 100);
  parent.bVisible = false;
  AddAt(parent, 0, 0, 10, 10);
  // The height is already 100 and gets no target. The trial size must change neither that nor the
  // pending width of 150.
  parent.AnimateToSize(150, 100);
  parent.MeasureChildrenHeight(120, 50);
  EXPECT_FLOAT_EQ(parent.GetPreferredWidth(), 150.0f);
  EXPECT_FLOAT_EQ(parent.GetPreferredHeight(), 100.0f);
  // Its visibility is the caller's, not the trial's.
  EXPECT_FALSE(parent.bVisible);
  EXPECT_TRUE(parent.GetChild(0)->bVisible);
}

// ---------------------------------------------------------------------------
// Screen rectangles.

TEST_F(RGUIControlGeometryTest, ScreenRectGoesThroughAZoomingScrollContainer) {
  TestControl root;
  root.SetPosition(7, 5);
  auto* container = new ZoomingContainer(2, -30, -40, true, false);
  root.AddChild(container);
  container->SetPosition(20, 10);
  auto* child = AddAt(*container, 100, 60, 50, 40);

  // x: 100 / 2 - 30 + 20 + 7; y: 60 / 2 + 0 (no vertical scroll) + 10 + 5.
  ExpectRect(child->GetScreenRect(true, false), 45, 47, 65, 72);
  // The scale divides: a 50 x 40 child inside a zoom of 2 takes 25 x 20 on the screen.
  EXPECT_FLOAT_EQ(child->fScreenScale, 2.0f);

  child->AnimateX(200);
  child->UpdateTargetScreenRect();
  // The target x of 200 gives 200 / 2 - 30 + 20 + 7 = 97, while y stays at 45.
  ExpectRect(child->rTargetScreenRect, 45, 97, 65, 122);
  const RPointF position = child->GetScreenPosition();
  EXPECT_FLOAT_EQ(position.x, 97.0f);
  EXPECT_FLOAT_EQ(position.y, 45.0f);
  EXPECT_FLOAT_EQ(child->GetItemTopAt(0, 0), 45.0f);

  // The target variant follows the ancestors' targets too.
  container->AnimateY(110);
  // The container's target y of 110 stands in for its current 10, which turns 45 into 145. The 97
  // comes from the child's own target.
  ExpectRect(child->GetTargetScreenRect(true, false), 145, 97, 165, 122);

  // Cached unless asked to compute, or computed only while empty.
  child->SetPosition(0, 0);
  // The first argument asks for a computation, and the second limits it to an empty rectangle. The
  // old rectangle is still stored, so both calls return it despite the move.
  ExpectRect(child->GetScreenRect(false, false), 45, 47, 65, 72);
  ExpectRect(child->GetScreenRect(true, true), 45, 47, 65, 72);
  // Computed from current places: x is 0 - 30 + 20 + 7 = -3 and y is 10 + 5 = 15, so the
  // container's target of 110 plays no part.
  ExpectRect(child->GetScreenRect(true, false), 15, -3, 35, 22);

  // Both scroll directions, nested containers multiply their zoom.
  container->allowV = true;
  auto* inner = new ZoomingContainer(0.5f, 4, 6, true, true);
  child->AddChild(inner);
  auto* leaf = AddAt(*inner, 2, 3, 1, 1);
  // Called for what it stores; the scale and the cached rectangle are read afterwards.
  leaf->GetScreenRect(true, false);
  EXPECT_FLOAT_EQ(leaf->fScreenScale, 1.0f);
  // inner: x 2 / 0.5 + 4 = 8, y 3 / 0.5 + 6 = 12; child at (0, 0);
  // container: x 8 / 2 - 30 + 20 = -6, y 12 / 2 - 40 + 10 = -24; root +7, +5.
  ExpectRect(leaf->GetScreenRect(false, false), -19, 1, -18, 2);
}

TEST_F(RGUIControlGeometryTest, ScreenRectStopsAtAnAncestorQueuedForDeletion) {
  // On the heap, because DeleteLater hands it to the deletion queue, which would be wrong for a
  // local object.
  auto* top = new TestControl();
  top->SetPosition(1000, 1000);
  auto* middle = new TestControl();
  top->AddChild(middle);
  middle->SetPosition(10, 20);
  auto* child = AddAt(*middle, 1, 2, 3, 4);
  ExpectRect(child->GetScreenRect(true, false), 1022, 1011, 1026, 1014);
  top->DeleteLater();
  ASSERT_FALSE(IsControlAlive(top));
  // The queued ancestor still exists, but its 1000 no longer counts: y is 20 + 2 and x is 10 + 1.
  ExpectRect(child->GetScreenRect(true, false), 22, 11, 26, 14);
  // The fixture's deletion step destroys the tree.
}

TEST_F(RGUIControlGeometryTest, ScreenSizeIsRecordedAtEachAnimationStep) {
  TestControl control;
  // No animation is running; a plain update is enough to record the screen size.
  control.Update();
  EXPECT_FLOAT_EQ(control.fRecordedScreenWidth, 800.0f);
  EXPECT_FLOAT_EQ(control.fRecordedScreenHeight, 600.0f);
  EXPECT_FALSE(control.HasScreenSizeChanged());
  SetScreenRect({0, 0, 600, 1024});
  EXPECT_TRUE(control.HasScreenSizeChanged());
  control.RememberScreenSize();
  EXPECT_FALSE(control.HasScreenSizeChanged());
}

TEST_F(RGUIControlGeometryTest, AppViewResizingIsAskedOfTheNearestAppView) {
  // The number 153 is what makes this plain control count as an app view; the panel with 7 is
  // passed over on the way up.
  TestControl view(153);
  view.SetSize(800, 600);
  auto* panel = new TestControl(7);
  view.AddChild(panel);
  auto* child = AddAt(*panel, 0, 0, 10, 10);
  EXPECT_FALSE(child->IsAppViewResizing());
  view.AnimateWidth(1024);
  EXPECT_TRUE(child->IsAppViewResizing());
  EXPECT_TRUE(panel->IsAppViewResizing());
  // The question goes to the ancestors, so the view's own running animation does not count for
  // itself.
  EXPECT_FALSE(view.IsAppViewResizing());
  view.AnimateHeight(700);
  EXPECT_TRUE(child->IsAppViewResizing());
  // Puts the view exactly where both targets lie, which ends the resizing without an update.
  view.SetSize(1024, 700);
  EXPECT_FALSE(child->IsAppViewResizing());
}

}  // namespace

// ---------------------------------------------------------------------------
// The rarely used record.

namespace {

// Everything a control answers of what its record may hold.
struct ControlAnswers {
  // Raw targets come first, then the getters that fall back to the current value when no target is
  // set, then the current values.
  float targets[4];
  float preferred[4];
  float place[4];
  RRectF parentRect;
  RRectF targetScreenRect;
  RRectF screenRect;
  RRectF margins;
  int visible[2];
  int64_t animationStart;
  float animationSpeed;
  bool needsLayout;
  std::u16string xml;
  // Compares member by member, arrays included, and floats exactly. That is right here because
  // both controls go through the same arithmetic.
  bool operator==(const ControlAnswers&) const = default;
};

// Reads the cached screen rectangle without computing it, so asking does not change what the next
// step finds. The braces fill the members in their declared order, so both lists have to be kept
// in step.
ControlAnswers AnswersOf(RGUIControl& c) {
  std::unique_ptr<RXMLTag> tag(c.SaveXml());
  return {{c.RawTargetX(), c.RawTargetY(), c.RawTargetWidth(), c.RawTargetHeight()},
          {c.GetTargetX(), c.GetTargetY(), c.GetPreferredWidth(), c.GetPreferredHeight()},
          {c.iRelativeX, c.iRelativeY, c.iWidth, c.iHeight},
          c.rParentRect,
          c.rTargetScreenRect,
          c.GetScreenRect(false, false),
          c.GetControlMargins(),
          {c.GetVisibleFirst(), c.GetVisibleLast()},
          c.GetAnimationStart(),
          c.GetAnimationSpeed(),
          c.bNeedsLayout,
          tag ? tag->ToString(true, true) : std::u16string()};
}

}  // namespace

// Two controls, one holding its record from the start (with its defaults),
// one slim, take the same random operations; after each step every answer
// and the stored form are equal.
TEST_F(RGUIControlGeometryTest, SlimControlAnswersAsOneHoldingItsRecord) {
  // Fixed seeds make a failing sequence repeatable, and the trace names the seed, step and
  // operation.
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    // Takes the remainder itself, because the results of the standard distributions differ between
    // library implementations. Yields 0 to n - 1.
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    TestControl parent;
    parent.SetPosition(10, 20);
    auto* slim = new TestControl();
    auto* warm = new TestControl();
    parent.AddChild(slim);
    parent.AddChild(warm);
    // Setting a text and emptying it again leaves the record in place with default contents, which
    // is the difference the test is about.
    warm->SetHiddenInfo(u"warm");
    warm->SetHiddenInfo(u"");
    ASSERT_TRUE(warm->HasControlExtras());
    ASSERT_FALSE(slim->HasControlExtras());
    for (int step = 0; step < 80; ++step) {
      // Operations 0 to 8 change or query something; 9 falls to the default and only updates.
      const int op = below(10);
      SCOPED_TRACE(testing::Message() << "step " << step << " op " << op);
      // All values are drawn before the loop over the two controls, so both get the same ones.
      const float x = float(below(300)), y = float(below(300));
      const float w = float(below(200)), h = float(below(200));
      const float speed = below(2) ? 0.0f : float(below(40) + 1);
      const bool back = below(3) == 0;  // a value set back to its default
      // Drawn independently, so reversed ranges such as 2 to 0 occur as well.
      const int first = below(3), last = below(3);
      for (TestControl* c : {slim, warm}) {
        switch (op) {
          case 0:
            c->AnimateToPosition(x, y, speed);
            break;
          case 1:
            c->AnimateToSize(w, h, speed);
            break;
          case 2:
            c->SetPosition(x, y);
            break;
          case 3:
            c->SetSize(w, h);
            break;
          case 4:
            if (back) {
              c->SetMarginsAll(0);
            } else {
              c->SetMargins(x / 10, y / 10, w / 10, h / 10);
            }
            break;
          case 5:
            c->SetVisibleRange(back ? -1 : first, back ? -1 : last);
            break;
          case 6:
            // The clock moves by at most 79 per step, so a start 100 ahead keeps an animation
            // waiting beyond the next step.
            c->SetAnimationStart(back ? 0 : RAppClock::GetFrameTime() + 100);
            break;
          case 7:
            c->GetScreenRect(true, back);
            break;
          case 8:
            c->ClearTargets();
            break;
          default:
            break;
        }
        c->Update();
      }
      // Outside the loop over the controls, so both updated at the same frame time.
      AdvanceClock(below(80));
      ASSERT_EQ(AnswersOf(*slim), AnswersOf(*warm));
    }
  }
}

TEST_F(RGUIControlGeometryTest, AnAnimationThatEndedGivesTheRecordBack) {
  TestControl control;
  EXPECT_FALSE(control.HasControlExtras());
  // Setting what the control answers already stores nothing.
  control.SetRawTargetX(kNoTarget);
  control.SetVisibleRange(-1, -1);
  control.SetMarginsAll(0);
  control.SetAnimationStart(0);
  EXPECT_FALSE(control.HasControlExtras());
  control.AnimateToPosition(40, 30);
  EXPECT_TRUE(control.HasControlExtras());
  // Ends as soon as the record is gone; the limit keeps a control that never gives it back from
  // looping forever.
  for (int i = 0; i < 1000 && control.HasControlExtras(); ++i) control.Update();
  EXPECT_FALSE(control.HasControlExtras());
  EXPECT_FLOAT_EQ(control.iRelativeX, 40);
  EXPECT_FLOAT_EQ(control.iRelativeY, 30);
  EXPECT_FALSE(IsTargetSet(control.RawTargetX()));
  // A fixed speed stays a setting of the control: the record stays.
  control.AnimateX(0, 25);
  // From 40 at a speed of 25 the control arrives in two updates (15, then 0), so the remaining
  // ones give it ample chance to drop the record.
  for (int i = 0; i < 100; ++i) control.Update();
  EXPECT_FLOAT_EQ(control.iRelativeX, 0);
  EXPECT_TRUE(control.HasControlExtras());
  EXPECT_FLOAT_EQ(control.GetAnimationSpeed(), 25);
}
