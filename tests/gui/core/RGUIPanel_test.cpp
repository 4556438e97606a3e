// The panel headless: its layout pass (content rectangle, bar ranges, sizes
// and line steps), scroll requests, zoom by wheel, pinch, animation and the
// zoom button's slider, bar auto-hiding, the eight notifications with the
// gesture record, the fade alphas, the PDF slices, the XML form and the
// culling index against a test of every child.
#include "gui/core/RGUIPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIPanelCullIndex.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIPanelWithFadeMargins.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RRenderCallback.h"
#include "render/RAnimation.h"

namespace {

// These match the Windows mouse message numbers; the wheel message carries its distance in the
// upper half of its parameter, as WheelEvent builds it.
constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;
constexpr uint32_t kRightDown = 516;
constexpr uint32_t kRightUp = 517;
constexpr uint32_t kWheel = 522;
const RRectF kScreen{0, 0, 600, 800};

RInputEvent PointerEvent(uint32_t message, float x, float y) {
  RInputEvent e;
  e.uMessage = message;
  e.fX = x;
  e.fY = y;
  e.bHasPosition = true;
  e.iPointerCount = 1;
  return e;
}

// The distance, 120 per notch, goes into the upper 16 bits as a signed number: one notch gives
// 0x00780000, minus one 0xFF880000. The cast through uint16_t keeps a negative value from
// spreading its sign before the shift. Beyond 273 notches either way the 16 bits would overflow.
RInputEvent WheelEvent(int notches, float x = 100, float y = 100) {
  RInputEvent e = PointerEvent(kWheel, x, y);
  e.uParam = static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(notches * 120)))
             << 16;
  return e;
}

// Records the notifications that reach it.
class Recorder : public TestControl {
 public:
  // Claims every command as handled. Only for id 4 is the data read, as two floats, x and then y;
  // under other ids the pointer may stand for something else and must not be read that way.
  bool OnCommand(int id, RGUIControl*, void* data1, void*) override {
    ids.push_back(id);
    if (data1 && id == 4) tap = {static_cast<float*>(data1)[0], static_cast<float*>(data1)[1]};
    return true;
  }
  std::vector<int> ids;
  RPointF tap;
};

// A stand-in for the button-slider combo: a button with a slider it only
// records.
class FakeZoomCombo : public RGUIButton, public RZoomSliderHost {
 public:
  explicit FakeZoomCombo(bool useDpi) : RGUIButton(useDpi) { ctControlType = 56; }
  static RGUIControl* Create(bool useDpi) { return new FakeZoomCombo(useDpi); }
  void OpenSlider(int32_t valueId, int32_t, int32_t okId, int32_t cancelId, RInput* target,
                  int32_t, float, float minimum, float maximum, float value, bool,
                  bool) override {
    open = true;
    openedValueId = valueId;
    openedOkId = okId;
    openedCancelId = cancelId;
    openedTarget = target;
    range = {minimum, maximum};
    sliderValue = value;
  }
  void CloseSliders() override { open = false; }
  bool IsSliderOpen() const override { return open; }
  bool IsSliderDragging() const override { return false; }
  void SetSliderValue(float value) override { sliderValue = value; }
  bool open = false;
  int32_t openedValueId = 0, openedOkId = 0, openedCancelId = 0;
  RInput* openedTarget = nullptr;
  RPointF range;
  // Starts at -1, which lies outside the slider's values, so the 0 checked after opening must have
  // come from the panel.
  float sliderValue = -1;
};

// A child that counts what it writes.
class CountingChild : public TestControl {
 public:
  // Only counts, and ignores its arguments, so the tests can pass null for the cache, document and
  // page.
  void ExportPdf(RRectF&, float, RPdfImageCache*, RPdfDoc*, RPdfPage*) override { ++pdfWrites; }
  int pdfWrites = 0;
};

class CallbackRecorder : public RRenderCallback {
 public:
  void OnRender(int id, const RRectF&, float) override { calls.push_back("draw" + std::to_string(id)); }
  void OnRenderSvg(int id, const RRectF&, float, RXMLTag*) override {
    calls.push_back("svg" + std::to_string(id));
  }
  void OnRenderPdf(int id, const RRectF&, float, RPdfImageCache*, RPdfDoc*, RPdfPage*) override {
    calls.push_back("pdf" + std::to_string(id));
  }
  std::vector<std::string> calls;
};

class PanelTest : public GuiTest {
 protected:
  void TearDown() override {
    // A test may already have deleted a control listed here, so each pointer is looked up before
    // it is used. Type 56 and the touch count live outside the fixture and are put back, or later
    // tests would find a zoom button factory or two fingers that they never set up.
    for (RGUIControl* c : made) {
      if (IsControlAlive(c)) c->DeleteLater();
    }
    RegisterControlType(56, nullptr);
    SetActiveTouchCount(1);
    GuiTest::TearDown();
  }
  // Appends true after the caller's arguments, so what a call means depends on how many there are.
  // Make(400, 300) builds T(true), a panel with its bars from the start; Make(400, 300, true)
  // builds T(true, true), whose bars are made on demand; Make(200, 100, false) builds T(false,
  // true). A test that needs T(false) has to call new itself and add the panel to made.
  template <class T = RGUIPanel, class... Args>
  T* Make(float w, float h, Args... args) {
    T* panel = new T(args..., true);
    panel->SetSize(w, h);
    made.push_back(panel);
    return panel;
  }
  // A child placed in content units.
  template <class T = TestControl>
  T* AddChildAt(RGUIControl* panel, float x, float y, float w, float h) {
    // The child gets its place before it joins the panel. No layout is asked for here, so a test
    // calls Update before it looks at bars or content rectangle. The child isn't listed in made;
    // it is left to its parent unless a test takes it out.
    T* child = new T();
    child->SetPosition(x, y);
    child->SetSize(w, h);
    panel->AddChild(child);
    return child;
  }
  std::vector<RGUIControl*> made;
};

// ---------------------------------------------------------------------------
// Construction and layout.

TEST_F(PanelTest, BarsHangOffThePanelWithoutBeingContent) {
  RGUIPanel* panel = Make(400, 300);
  // A bar knows the panel as its parent and receiver, but stands in neither the child list nor the
  // attached controls. Going through the children therefore doesn't meet it, while its commands
  // still arrive at the panel's OnCommand.
  for (RGUIScrollBarV* bar : {panel->GetVBar(), panel->GetHBar()}) {
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parent, panel);
    EXPECT_EQ(bar->parentRelationship, 1);
    EXPECT_FALSE(bar->bVisible);
    EXPECT_FALSE(panel->HasChild(bar));
    EXPECT_EQ(panel->GetAttachedControls().count(bar), 0u);
    EXPECT_EQ(bar->pReceiver, panel);
  }
  EXPECT_EQ(panel->GetVBar()->ctControlType, 10);
  EXPECT_EQ(panel->GetHBar()->ctControlType, 9);
  EXPECT_EQ(panel->GetVBar()->iPositionChangedId, RGUIPanel::kVBarPositionId);
  EXPECT_EQ(panel->GetHBar()->iEdgeId, RGUIPanel::kHBarEdgeId);
  EXPECT_EQ(panel->GetChildCount(), 0);
  EXPECT_TRUE(panel->IsScrollContainer());

  std::unique_ptr<RGUIControl> made(CreateControlByType(7, true));
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsPanel());
}

TEST_F(PanelTest, EmptyOrHiddenContentResetsTheBars) {
  for (bool hiddenChild : {false, true}) {
    SCOPED_TRACE(hiddenChild);
    RGUIPanel* panel = Make(400, 300);
    // 2000 high in a panel of 300, so the bar is on before the content goes away; otherwise the
    // checks below would pass on a bar that never showed.
    TestControl* child = AddChildAt(panel, 0, 0, 100, 2000);
    panel->Update();
    ASSERT_TRUE(panel->GetVBar()->bVisible);
    if (hiddenChild) {
      child->SetVisible(false);
    } else {
      // Taking the child out of the list doesn't free it, so it is queued for deletion here.
      panel->RemoveChild(child);
      child->DeleteLater();
    }
    panel->InvalidateAll(false);
    panel->Update();
    for (RGUIScrollBarV* bar : {panel->GetVBar(), panel->GetHBar()}) {
      EXPECT_FALSE(bar->bVisible);
      EXPECT_EQ(bar->GetTotal(), 0);
      // Compared with the bar's minimum and not with 0, because the minimum can be negative, as
      // for centred content.
      EXPECT_EQ(bar->GetPosition(), bar->GetMinimum());
    }
    EXPECT_FALSE(panel->IsScrollable());
  }
}

TEST_F(PanelTest, ContentAwayFromTheOriginStillScrollsFromZero) {
  RGUIPanel* panel = Make(400, 300);
  // The content runs from 0 to the child's far edge, not just over the child: 100 + 1000 = 1100
  // high, 100 + 100 = 200 wide. The empty 100 above it stays reachable, and 200 fits in 400, so
  // the horizontal bar stays off.
  AddChildAt(panel, 100, 100, 100, 1000);
  panel->Update();
  EXPECT_EQ(panel->GetContentRect().top, 0);
  EXPECT_EQ(panel->GetContentRect().left, 0);
  EXPECT_EQ(panel->GetVBar()->GetMinimum(), 0);
  EXPECT_EQ(panel->GetVBar()->GetTotal(), 1100);
  EXPECT_EQ(panel->GetVBar()->GetPageSize(), 300);
  EXPECT_FALSE(panel->GetHBar()->bVisible);
}

TEST_F(PanelTest, NarrowContentOfAZoomPanelIsCentred) {
  RGUIPanel* panel = Make(400, 300);
  panel->SetZoomEnabled(true);
  AddChildAt(panel, 0, 0, 100, 1000);
  panel->Update();
  // 300 wider than the content on each side: 150 each way.
  EXPECT_FLOAT_EQ(panel->GetContentRect().left, -150);
  EXPECT_FLOAT_EQ(panel->GetContentRect().right, 250);
  EXPECT_FALSE(panel->GetHBar()->bVisible);
  // The bar rests at its negative minimum, and the offset is that position negated: content x 0 is
  // drawn 150 from the panel's left edge.
  EXPECT_FLOAT_EQ(panel->GetHBar()->GetPosition(), -150);
  EXPECT_FLOAT_EQ(panel->GetContentOffsetX(), 150);
}

// A layout with its bars at rest (a title box's, laid out between frames)
// keeps the loop's pace: only a content that moves under the bars is
// activity, as a bar's own position set to the value it has is none.
TEST_F(PanelTest, ALayoutWithRestingBarsMarksActivityOnlyWhenTheContentMoves) {
  RGUIPanel* panel = Make(400, 300, true);
  // With zoom on, the content is centred, so its width decides the bars' minimum: 100 wide leaves
  // (400 - 100) / 2 = 150 on each side, 200 wide leaves 100. The second half of the test counts on
  // that change.
  panel->SetZoomEnabled(true);
  TestControl* child = AddChildAt(panel, 0, 0, 100, 100);
  panel->Update();
  ASSERT_FALSE(panel->HasScrollBars());
  AdvanceClock(1000);
  const int64_t before = RInput::GetLastActivity();
  // The clock has to be past the last activity, or a layout that marked activity now would leave
  // the same time and go unseen.
  ASSERT_LT(before, RAppClock::GetFrameTime());
  panel->InvalidateAll(false);
  panel->Update();
  EXPECT_EQ(RInput::GetLastActivity(), before);
  // Wider content is centred anew: the bars' minimum moves.
  child->SetSize(200, 100);
  panel->Update();
  EXPECT_EQ(RInput::GetLastActivity(), RAppClock::GetFrameTime());
  EXPECT_FALSE(panel->HasScrollBars());
}

TEST_F(PanelTest, LineStepsAndBarSizes) {
  struct Case {
    float w, h, contentW, contentH;
    float vStep;
    bool both;
  };
  const Case cases[] = {
      {400, 600, 100, 3000, 50, false},  // 60 would exceed 50
      {400, 300, 100, 3000, 30, false},
      {50, 300, 10, 3000, 30, false},    // a bar at most a fifth of the panel
      {400, 300, 2000, 3000, 30, true},  // both bars: the corner stays free
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    RGUIPanel* panel = Make(c.w, c.h);
    AddChildAt(panel, 0, 0, c.contentW, c.contentH);
    panel->Update();
    RGUIScrollBarV* v = panel->GetVBar();
    RGUIScrollBarV* h = panel->GetHBar();
    // The line step is a tenth of the panel's height, but at most 50: 300 gives 30 and 600 gives
    // 50.
    EXPECT_FLOAT_EQ(v->GetLineStep(), c.vStep);
    // A fifth of the panel is the most a bar may take, so it gets at most 10 in the 50 wide panel.
    // It stands flush with the right edge at any width.
    const float vw = std::min(v->GetThickness(), c.w / 5);
    EXPECT_FLOAT_EQ(v->iWidth, vw);
    EXPECT_FLOAT_EQ(v->iRelativeX, c.w - vw);
    if (c.both) {
      const float hh = std::min(h->GetThickness(), c.h / 5);
      EXPECT_TRUE(h->bVisible);
      // With both bars on, each is shortened by its own thickness, so neither runs into the
      // corner.
      EXPECT_FLOAT_EQ(v->iHeight, c.h - vw);
      EXPECT_FLOAT_EQ(h->iWidth, c.w - hh);
      EXPECT_FLOAT_EQ(h->iRelativeY, c.h - hh);
    } else {
      EXPECT_FLOAT_EQ(v->iHeight, c.h);
    }
  }
}

TEST_F(PanelTest, SpreadsheetPanelMeasuresItsLastChild) {
  RGUIPanelSS* panel = Make<RGUIPanelSS>(400, 300);
  AddChildAt(panel, 0, 0, 50, 5000);  // not the last: not measured
  // Only the child added last counts: the bounds end at 600 although the first child reaches 5000.
  // Whatever is added after this one would be measured in its place.
  AddChildAt(panel, 0, 0, 1000, 600);
  panel->Update();
  EXPECT_FLOAT_EQ(panel->rContentBounds.bottom, 600);
  EXPECT_FLOAT_EQ(panel->rContentBounds.right, 1000);
}

// ---------------------------------------------------------------------------
// The record of scroll, zoom and snapshot state.

// Every query whose answer may come from the record.
struct PanelAnswers {
  RRectF visible, contentRect, pending;
  RPointF contentMin, contentMax, scroll, press;
  float zoom = 0, target = 0, fit = 0, zoomOutLimit = 0, minimum = 0, offsetX = 0, offsetY = 0;
  bool scrollable = false, animating = false, settled = false;
  RRectF bounds;
  int64_t lastScroll = 0;
  bool snapshotPending = false;
  // Compares every member, floats exactly. A query added to the struct is covered by each
  // comparison without further code, but AnswersOf has to fill it, or both sides just hold the
  // default.
  bool operator==(const PanelAnswers&) const = default;
};

// Reads through a const reference and LayoutState, not MutableLayoutState, which would make the
// record; taking the answers must not change what the tests then ask of HasPanelExtras and
// HasLayoutState.
PanelAnswers AnswersOf(const RGUIPanel& p) {
  PanelAnswers a;
  a.visible = p.GetVisibleRect();
  a.contentRect = p.GetContentRect();
  a.pending = p.GetPendingScroll();
  a.contentMin = p.GetContentMin();
  a.contentMax = p.GetContentMax();
  a.scroll = p.GetScrollPosition();
  a.press = p.GetPressContent();
  a.zoom = p.GetZoomValue();
  a.target = p.GetTargetZoom();
  a.fit = p.GetFitZoom();
  a.zoomOutLimit = p.GetZoomOutLimit();
  a.minimum = p.GetMinimumZoom();
  a.offsetX = p.GetContentOffsetX();
  a.offsetY = p.GetContentOffsetY();
  a.scrollable = p.IsScrollable();
  a.animating = p.IsZoomAnimating();
  a.settled = p.bZoomSettled;
  a.bounds = p.rContentBounds;
  a.lastScroll = p.LayoutState().tLastScrollActivity;
  a.snapshotPending = p.IsSnapshotPending();
  return a;
}

std::string Describe(const PanelAnswers& a) {
  std::ostringstream out;
  auto rect = [&](const char* n, const RRectF& r) {
    out << n << "(" << r.top << "," << r.left << "," << r.bottom << "," << r.right << ") ";
  };
  auto point = [&](const char* n, const RPointF& pt) { out << n << "(" << pt.x << "," << pt.y << ") "; };
  rect("visible", a.visible);
  rect("content", a.contentRect);
  rect("pending", a.pending);
  point("min", a.contentMin);
  point("max", a.contentMax);
  point("scroll", a.scroll);
  point("press", a.press);
  out << "zoom " << a.zoom << " target " << a.target << " fit " << a.fit << " out "
      << a.zoomOutLimit << " min " << a.minimum << " offset " << a.offsetX << "," << a.offsetY
      << " scrollable " << a.scrollable << " animating " << a.animating << " settled "
      << a.settled;
  return out.str();
}

TEST_F(PanelTest, PlainPanelMakesNoRecordThroughLayoutAndInput) {
  for (bool barsOnDemand : {true, false}) {
    SCOPED_TRACE(barsOnDemand ? "bars on demand" : "bars made");
    RGUIPanel* panel = barsOnDemand ? Make(400, 300, true) : Make(400, 300);
    EXPECT_EQ(panel->HasScrollBars(), !barsOnDemand);
    // The two children end at (210, 120) and (250, 180), so the content is 250 x 180 and fits.
    // When the first one later moves to (30, 40), it ends at (230, 140) and the second still sets
    // both edges: the same rectangle is expected before and after.
    TestControl* child = AddChildAt(panel, 10, 20, 200, 100);
    AddChildAt(panel, 150, 120, 100, 60);
    panel->Update();
    panel->Tick();
    const PanelAnswers before = AnswersOf(*panel);
    // Left and right presses, a move, a release, wheels plain and with
    // Shift, a double click: nothing to scroll, nothing to zoom.
    std::vector<RInputEvent> events = {
        PointerEvent(kLeftDown, 50, 50), PointerEvent(kMove, 60, 55),
        PointerEvent(kLeftUp, 60, 55),   PointerEvent(kRightDown, 120, 80),
        PointerEvent(kRightUp, 120, 80), WheelEvent(1),
        WheelEvent(-2),                  PointerEvent(kLeftDown, 70, 70),
        PointerEvent(kLeftUp, 70, 70),   PointerEvent(kLeftDown, 70, 70),
        PointerEvent(kLeftUp, 70, 70)};
    RInputEvent shifted = WheelEvent(1);
    shifted.bShift = true;
    events.push_back(shifted);
    for (const RInputEvent& e : events) {
      panel->HandleInput(kScreen, 1, &e, true);
      AdvanceClock(40);
      panel->Tick();
    }
    // A child that moves and a new size relay the panel out.
    child->SetPosition(30, 40);
    panel->SetSize(380, 290);
    panel->Update();
    panel->Tick();
    panel->OnLeftView();
    // Bars made for a measure and given back at rest (as a box's when its
    // editing ends) leave no record either.
    panel->EnsureScrollBars();
    panel->Update();
    if (barsOnDemand) {
      EXPECT_TRUE(panel->ReleaseScrollBars());
    }
    EXPECT_FALSE(panel->HasPanelExtras());
    EXPECT_EQ(panel->HasScrollBars(), !barsOnDemand);
    EXPECT_EQ(panel->GetTargetZoom(), 1.0f);
    EXPECT_FLOAT_EQ(panel->GetMinimumZoom(), 0.2f);
    EXPECT_FALSE(RectIsNonZero(panel->GetPendingScroll()));
    EXPECT_EQ(panel->GetContentRect(), (RRectF{0, 0, 180, 250}));
    EXPECT_EQ(before.contentRect, (RRectF{0, 0, 180, 250}));

    // The first scroll request makes the record and answers as before,
    // with the request recorded.
    const PanelAnswers plain = AnswersOf(*panel);
    EXPECT_FALSE(panel->ScrollToRectNoControl(0, 0, 50, 50, true, false, false, false, false, 1,
                                              false, false));
    EXPECT_TRUE(panel->HasPanelExtras());
    PanelAnswers after = AnswersOf(*panel);
    EXPECT_EQ(after.pending, (RRectF{0, 0, 50, 50}));
    // The request is the one difference allowed; with it put back, the whole struct can be
    // compared.
    after.pending = plain.pending;
    EXPECT_EQ(after, plain) << Describe(after) << "\n" << Describe(plain);
  }
}

TEST_F(PanelTest, ADrawOnlyLayoutRecordGoesWithTheView) {
  RGUIPanel* panel = Make(400, 300, true);
  EXPECT_FALSE(panel->HasLayoutState());
  RRectF r = kScreen;
  float s = 2;
  // Entering the transform makes the layout record, and leaving it gives rectangle and scale back
  // as they were. The record then holds nothing that has to last, so it can go when the panel
  // leaves the view.
  panel->BeginContentTransform(r, s);
  panel->EndContentTransform(r, s);
  EXPECT_EQ(r, kScreen);
  EXPECT_EQ(s, 2);
  EXPECT_TRUE(panel->HasLayoutState());
  panel->OnLeftView();
  EXPECT_FALSE(panel->HasLayoutState());
  // A scrolled panel keeps its record (its offset) when it leaves.
  AddChildAt(panel, 0, 0, 200, 900);
  panel->Update();
  // The content is 900 high in a view of 300, so 50 can be scrolled, and the record now holds an
  // offset that would be lost with it.
  panel->SetScrollPosition(0, 50);
  panel->Update();
  ASSERT_TRUE(panel->HasLayoutState());
  const float offset = panel->GetContentOffsetY();
  panel->OnLeftView();
  EXPECT_TRUE(panel->HasLayoutState());
  EXPECT_EQ(panel->GetContentOffsetY(), offset);
}

// A panel laid out around children that fit (a title box around its text)
// keeps what the pass measured in itself: at rest it holds no record.
TEST_F(PanelTest, APanelLaidOutAroundChildrenThatFitHoldsNoRecord) {
  RGUIPanel* panel = Make(400, 300, true);
  AddChildAt(panel, 10, 20, 200, 100);
  panel->Update();
  EXPECT_FALSE(panel->HasLayoutState());
  // Top, left, bottom, right: the child at (10, 20) with 200 x 100 ends at (210, 120). Unlike the
  // content rectangle, the bounds don't reach back to 0.
  EXPECT_EQ(panel->rContentBounds, (RRectF{20, 10, 120, 210}));
  EXPECT_EQ(panel->iChildListStamp, 1);
  EXPECT_EQ(panel->fLastLayoutWidth, 400);
  // Laid out again at another size, unchanged otherwise: still none.
  panel->SetSize(300, 200);
  panel->Update();
  EXPECT_FALSE(panel->HasLayoutState());
  EXPECT_EQ(panel->fLastLayoutWidth, 300);
}

TEST_F(PanelTest, FirstZoomMakesTheRecord) {
  RGUIPanel* panel = Make(400, 300, true);
  AddChildAt(panel, 0, 0, 200, 100);
  panel->Update();
  panel->SetZoomEnabled(true);
  EXPECT_FALSE(panel->HasPanelExtras());
  // Asking for the zoom already held stores nothing new.
  panel->SetMinimumZoom(0.2f);
  EXPECT_FALSE(panel->HasPanelExtras());
  EXPECT_FLOAT_EQ(panel->SetZoomAnimated(0.5f, false, false), 0.5f);
  EXPECT_TRUE(panel->HasPanelExtras());
  EXPECT_FLOAT_EQ(panel->GetTargetZoom(), 0.5f);
  EXPECT_TRUE(panel->IsZoomAnimating());
  panel->StepZoomAnimation();
  // One step covers a third of the way from 1 to 0.5, which leaves 0.8333.
  EXPECT_NEAR(panel->GetZoomValue(), 1 - 0.5f / 3, 1e-6);
}

// Two panels, one holding its record from the start (with its defaults),
// one slim, take the same random operations; after each step every answer
// is equal, and the slim one has its record only once it scrolled, zoomed
// or needed a bar.
TEST_F(PanelTest, SlimPanelAnswersAsOneHoldingItsRecord) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    // mt19937 with a fixed seed gives the same numbers on every platform, and below takes a plain
    // remainder instead of a library distribution, whose results may differ between libraries. A
    // failing seed and step can therefore be replayed anywhere.
    std::mt19937 random(seed);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    const bool barsOnDemand = seed % 2 == 1;
    RGUIPanel* slim = barsOnDemand ? Make(400, 300, true) : Make(400, 300);
    RGUIPanel* warm = barsOnDemand ? Make(400, 300, true) : Make(400, 300);
    // These two calls are there only to force both records into being, with their defaults. The
    // asserts below make sure that the pair really starts out different.
    warm->SetFollowRect({}, false);
    warm->MutableLayoutState();
    ASSERT_TRUE(warm->HasPanelExtras());
    ASSERT_TRUE(warm->HasLayoutState());
    ASSERT_FALSE(slim->HasPanelExtras());
    ASSERT_FALSE(slim->HasLayoutState());
    bool used = false;  // scrolled, zoomed or overflowed
    std::vector<std::array<float, 4>> transforms;
    for (int step = 0; step < 60; ++step) {
      // 0 to 11 select an operation; 12 does nothing but the update and the tick.
      const int op = below(13);
      SCOPED_TRACE(testing::Message() << "step " << step << " op " << op);
      // All random values are drawn before the loop over the two panels. Drawn inside it, the
      // second panel would get other numbers and the comparison would mean nothing.
      const float x = float(below(700)), y = float(below(700));
      const float w = float(below(500) + 1), h = float(below(500) + 1);
      const int notches = below(2) ? 1 : -1;
      const float zoomTarget = 0.3f + float(below(10)) / 10;
      const bool flag = below(2) == 1;
      for (RGUIPanel* p : {slim, warm}) {
        switch (op) {
          case 0:
            AddChildAt(p, x, y, w / 4, h / 4);
            break;
          case 1: {
            RInputEvent down = PointerEvent(kLeftDown, x / 2, y / 2);
            RInputEvent up = PointerEvent(kLeftUp, x / 2, y / 2);
            p->HandleInput(kScreen, 1, &down, true);
            p->HandleInput(kScreen, 1, &up, true);
            break;
          }
          case 2: {
            RInputEvent wheel = WheelEvent(notches, x / 2, y / 2);
            p->HandleInput(kScreen, 1, &wheel, true);
            break;
          }
          case 3:
            p->ScrollToRectNoControl(y, x, y + h / 4, x + w / 4, true, false, false, false, false,
                                     1, false, false);
            break;
          case 4:
            p->SetScrollPosition(x / 4, y / 4);
            break;
          case 5:
            p->SetZoomEnabled(true);
            p->SetZoomAnimated(zoomTarget, false, flag);
            break;
          case 6:
            p->StepZoomAnimation();
            break;
          case 7:
            p->SetSize(w + 50, h + 50);
            break;
          case 8:
            p->RequestZoomToFit(flag);
            break;
          case 9:
            p->SetMinimumZoom(flag ? 0.2f : 0.1f);
            break;
          case 10: {
            // The content transform a draw enters and leaves.
            RRectF r = kScreen;
            float s = flag ? 1.0f : 2.0f;
            p->BeginContentTransform(r, s);
            // slim adds entries 0 and 1, warm entries 2 and 3: inside the transform, then after
            // it. That is why the check below pairs 0 with 2 and 1 with 3.
            transforms.push_back({r.top, r.left, r.bottom, s});
            p->EndContentTransform(r, s);
            transforms.push_back({r.top, r.left, r.bottom, s});
            break;
          }
          case 11:
            // Leaving the view may give back a record that held only the
            // transform of a draw.
            p->OnLeftView();
            break;
          default:
            break;
        }
        p->Update();
        p->Tick();
      }
      if (!transforms.empty()) {
        ASSERT_EQ(transforms.size(), 4u);
        EXPECT_EQ(transforms[0], transforms[2]);
        EXPECT_EQ(transforms[1], transforms[3]);
        transforms.clear();
      }
      AdvanceClock(below(700));
      // Once true it stays true. A zoom-to-fit request isn't in the list: zoom is switched on only
      // by operation 5, which is, so before that a fit request must leave no record. The same
      // holds for a minimum zoom of 0.2, the default.
      used = used || op == 3 || op == 4 || op == 5 || slim->GetMinimumZoom() != 0.2f ||
             slim->IsScrollable();
      const PanelAnswers a = AnswersOf(*slim);
      const PanelAnswers b = AnswersOf(*warm);
      ASSERT_EQ(a, b) << Describe(a) << "\n" << Describe(b);
      if (!used) {
        EXPECT_FALSE(slim->HasPanelExtras());
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Scroll requests.

TEST_F(PanelTest, ScrollToRectMovesByTheSmallestStepOrCentres) {
  struct Case {
    const char* what;
    RPointF start;
    RRectF target;  // content units
    RPointF expected;
  };
  // Targets are top, left, bottom, right in a 400 x 300 view. Bottom 1100 needs 1100 - 300 = 800;
  // a left edge at 450 pulls the view back from 500 to 450; a target from 100 to 700 is wider than
  // the view, so its middle, 400, goes to the view's middle: 400 - 200 = 200.
  const Case cases[] = {
      {"below the view", {0, 0}, {1000, 0, 1100, 50}, {0, 800}},
      {"partly left", {500, 0}, {0, 450, 50, 550}, {450, 0}},
      {"wider than the view", {0, 0}, {0, 100, 50, 700}, {200, 0}},
      {"already visible", {0, 0}, {10, 10, 50, 50}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RGUIPanel* panel = Make(400, 300);
    AddChildAt(panel, 0, 0, 2000, 2000);
    panel->Update();
    panel->SetScrollPosition(c.start.x, c.start.y);
    const RRectF& t = c.target;
    const bool moved = panel->ScrollToRectNoControl(t.top, t.left, t.bottom, t.right, true, false,
                                                    false, false, false, 1, false, false);
    // The answer tells whether the position changed, but the request is recorded even when it
    // didn't.
    EXPECT_EQ(moved, c.expected.x != c.start.x || c.expected.y != c.start.y);
    EXPECT_FLOAT_EQ(panel->GetHorizontalScrollPosition(), c.expected.x);
    EXPECT_FLOAT_EQ(panel->GetVerticalScrollPosition(), c.expected.y);
    EXPECT_TRUE(panel->GetPendingScroll() == t);
  }
}

TEST_F(PanelTest, ScrollToRectDuringATakenOverDragRecordsNothing) {
  RGUIPanel* panel = Make(400, 300);
  AddChildAt(panel, 0, 0, 2000, 2000);
  panel->Update();
  // While a drag has taken over, the request is dropped for good: the pending rectangle stays
  // empty, so there is nothing to apply once the drag ends.
  panel->BeginScrollDrag(50, 50);
  ASSERT_TRUE(panel->IsDragTakenOver());
  EXPECT_FALSE(panel->ScrollToRectNoControl(1000, 0, 1100, 50, true, false, false, false, false, 1,
                                            false, false));
  EXPECT_FALSE(RectIsNonZero(panel->GetPendingScroll()));
  EXPECT_EQ(panel->GetVerticalScrollPosition(), 0);
}

TEST_F(PanelTest, TooSmallPanelRefusesAndScrollsOnceResized) {
  // 9 high is too small to scroll in. Unlike during a drag, the refused request is kept, and that
  // is what lets Tick apply it later.
  RGUIPanel* panel = Make(400, 9);
  AddChildAt(panel, 0, 0, 100, 2000);
  panel->Update();
  EXPECT_FALSE(panel->ScrollToRectNoControl(1000, 0, 1100, 50, true, false, false, false, false,
                                            1, false, false));
  // The refusal leaves the guard clear.
  EXPECT_FALSE(panel->bScrollGuard.load());
  EXPECT_TRUE(RectIsNonZero(panel->GetPendingScroll()));

  panel->SetSize(400, 300);
  panel->Tick();  // lays the new size out
  // The tick re-applies the request once the size has been stable > 500 ms.
  AdvanceClock(500);
  panel->Tick();
  // Exactly 500 ms after the layout isn't enough; one more makes 501 and starts the move. The
  // bar's target is checked, not its position, because the move is animated.
  EXPECT_FALSE(panel->GetVBar()->IsAnimating());
  AdvanceClock(1);
  panel->Tick();
  EXPECT_GT(panel->GetVBar()->GetTargetPosition(), 0);
  EXPECT_TRUE(panel->ScrollToRectNoControl(1500, 0, 1600, 50, true, false, false, false, false, 1,
                                           false, false));
}

TEST_F(PanelTest, ScrollToControlWalksUpThroughContainers) {
  RGUIPanel* panel = Make(400, 300);
  TestControl* box = AddChildAt(panel, 0, 1000, 300, 300);
  // Placed inside the box, so its 200 adds to the box's 1000; the call has to sum the offsets on
  // the way up to the panel. A control whose parents don't lead there, like stranger, is refused.
  TestControl* inner = AddChildAt(box, 10, 200, 20, 20);
  panel->Update();
  EXPECT_TRUE(panel->ScrollToControl(inner, 0, 0, 0, 0, true, false, false, false, false, 1,
                                     false, false));
  // The inner control spans 1200..1220: its bottom meets the view's.
  EXPECT_FLOAT_EQ(panel->GetVerticalScrollPosition(), 1220 - 300);
  TestControl stranger;
  EXPECT_FALSE(panel->ScrollToControl(&stranger, 0, 0, 0, 0, true, false, false, false, false, 1,
                                      false, false));
}

// ---------------------------------------------------------------------------
// Zoom.

class ZoomTest : public PanelTest {
 protected:
  // Zoom values fall as the picture grows: 0.5 shows everything twice as large. The panel made
  // here may go from 0.2, the closest view, out to 1, the range that the wheel and slider tests
  // work in.
  RGUIPanel* MakeZoomPanel() {
    RGUIPanel* panel = Make(400, 300);
    panel->SetZoomEnabled(true);
    panel->fZoomOutLimit = 1;
    panel->SetMinimumZoom(0.2f);
    return panel;
  }
};

TEST_F(ZoomTest, WheelNotchesMoveTheTargetWithinTheLimits) {
  RGUIPanel* panel = MakeZoomPanel();
  struct Step {
    int notches;
    float target;
  };
  // Each step goes on from the target the last one left. A notch takes 0.1 off: 1 to 0.9 to 0.8.
  // Ten more would end at -0.2 and are held at 0.2; one back gives 0.3; ten back would give 1.3
  // and are held at 1.
  const Step steps[] = {{1, 0.9f}, {1, 0.8f}, {10, 0.2f}, {-1, 0.3f}, {-10, 1.0f}};
  for (const Step& s : steps) {
    const int count = std::abs(s.notches);
    for (int i = 0; i < count; ++i) {
      RInputEvent e = WheelEvent(s.notches > 0 ? 1 : -1);
      panel->HandleInput(kScreen, 1, &e, true);
    }
    EXPECT_NEAR(panel->GetTargetZoom(), s.target, 1e-4) << s.notches;
    EXPECT_EQ(panel->GetZoomValue(), 1.0f);  // the animation has not stepped
  }

  // Above 1 a notch moves the target by 0.1 x z.
  panel->fZoomOutLimit = 5;
  panel->SetZoom(3);
  // The notch counts from the target, so the target is brought to 3 along with the value; 3 - 0.1
  // x 3 = 2.7.
  panel->SetZoomAnimated(3, false, false);
  RInputEvent e = WheelEvent(1);
  panel->HandleInput(kScreen, 1, &e, true);
  EXPECT_NEAR(panel->GetTargetZoom(), 2.7f, 1e-4);
}

TEST_F(ZoomTest, ZoomSettersDoNothingWithoutZoom) {
  RGUIPanel* panel = Make(400, 300);
  // With zoom off the setters answer the zoom held, 1. With it on, SetZoom keeps to its own
  // limits, 0.0001 to 1000; the panel's minimum zoom of 0.2 doesn't hold it back.
  EXPECT_EQ(panel->SetZoom(0.5f), 1.0f);
  EXPECT_EQ(panel->SetZoomAnimated(0.5f, false, false), 1.0f);
  EXPECT_EQ(panel->GetTargetZoom(), 1.0f);
  panel->SetZoomEnabled(true);
  EXPECT_FLOAT_EQ(panel->SetZoom(5000), 1000);
  EXPECT_FLOAT_EQ(panel->SetZoom(0), 0.0001f);
}

TEST_F(ZoomTest, AnimationTakesAThirdOfTheWayAndSnaps) {
  RGUIPanel* panel = MakeZoomPanel();
  panel->SetZoomAnimated(0.4f, false, false);
  panel->StepZoomAnimation();
  // Each step takes a third of what is left to 0.4: 1 - 0.6 / 3 = 0.8, then 0.8 - 0.4 / 3 =
  // 0.6667, then 0.5778. Thirds alone would never arrive, so close to the target the value has to
  // snap to it, which the exact comparison below checks.
  EXPECT_NEAR(panel->GetZoomValue(), 0.8f, 1e-5);
  panel->StepZoomAnimation();
  EXPECT_NEAR(panel->GetZoomValue(), 0.6667f, 1e-4);
  panel->StepZoomAnimation();
  EXPECT_NEAR(panel->GetZoomValue(), 0.5778f, 1e-4);
  int steps = 3;
  // The limit of 100 turns an animation that never ends into a failure instead of a hang.
  while (panel->IsZoomAnimating() && steps < 100) {
    panel->StepZoomAnimation();
    ++steps;
  }
  EXPECT_LT(steps, 100);
  EXPECT_EQ(panel->GetZoomValue(), 0.4f);
  // Settled for exactly one step.
  EXPECT_TRUE(panel->bZoomSettled);
  panel->StepZoomAnimation();
  EXPECT_FALSE(panel->bZoomSettled);
}

TEST_F(ZoomTest, PinchAppliesAtOnceWithTwoFingersAndAnimatesWithTheMouse) {
  for (int touches : {2, 1}) {
    SCOPED_TRACE(touches);
    SetActiveTouchCount(touches);
    RGUIPanel* panel = MakeZoomPanel();
    RInputEvent e = PointerEvent(kWheel, 100, 100);
    e.bGesture = true;
    e.fZoomRatio = 0.5f;
    e.iPointerCount = touches;
    panel->HandleInput(kScreen, 1, &e, true);
    EXPECT_NEAR(panel->GetTargetZoom(), 0.5f, 1e-5);
    // Ratio 0.5 halves the target from 1 in both cases. With two touches the value follows in the
    // same call; with one it stays at 1 until the animation steps, and no step is taken here.
    EXPECT_NEAR(panel->GetZoomValue(), touches == 2 ? 0.5f : 1.0f, 1e-5);
  }
}

TEST_F(ZoomTest, ZoomButtonSliderMapsValuesToZoom) {
  RGUIPanel* panel = MakeZoomPanel();
  // Without a zoom button the slider commands are refused.
  int32_t value = 0;
  EXPECT_FALSE(panel->OnCommand(RGUIPanel::kZoomButtonId, nullptr, nullptr, nullptr));
  EXPECT_FALSE(panel->OnCommand(RGUIPanel::kZoomSliderValueId, nullptr, &value, nullptr));
  EXPECT_FALSE(panel->OnCommand(RGUIPanel::kZoomSliderCloseId, nullptr, nullptr, nullptr));
  panel->CreateZoomButton();
  EXPECT_EQ(panel->GetZoomButton(), nullptr);  // 56 is not registered yet

  ASSERT_TRUE(RegisterControlType(56, &FakeZoomCombo::Create));
  panel->CreateZoomButton();
  auto* combo = static_cast<FakeZoomCombo*>(panel->GetZoomButton());
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->parentRelationship, 1);
  EXPECT_EQ(panel->GetAttachedControls().count(combo), 1u);
  EXPECT_EQ(combo->iCommandId, RGUIPanel::kZoomButtonId);

  EXPECT_TRUE(panel->OnCommand(RGUIPanel::kZoomButtonId, combo, nullptr, nullptr));
  EXPECT_TRUE(combo->open);
  EXPECT_EQ(combo->openedValueId, RGUIPanel::kZoomSliderValueId);
  EXPECT_EQ(combo->openedOkId, RGUIPanel::kZoomSliderCloseId);
  EXPECT_EQ(combo->openedCancelId, RGUIPanel::kZoomSliderCancelId);
  EXPECT_EQ(combo->openedTarget, panel);
  EXPECT_FLOAT_EQ(combo->sliderValue, 0);  // z = 1 is the zoom-out limit

  struct Case {
    int32_t value;
    float target;
  };
  // The slider runs from 0 at the zoom-out limit to 100 at the minimum zoom, in a straight line:
  // 50 gives 1 - 0.5 x (1 - 0.2) = 0.6.
  for (const Case& c : {Case{0, 1.0f}, Case{100, 0.2f}, Case{50, 0.6f}}) {
    value = c.value;
    EXPECT_TRUE(panel->OnCommand(RGUIPanel::kZoomSliderValueId, combo, &value, nullptr));
    EXPECT_NEAR(panel->GetTargetZoom(), c.target, 1e-5) << c.value;
  }
  // A value message without data changes nothing and reads nothing.
  EXPECT_TRUE(panel->OnCommand(RGUIPanel::kZoomSliderValueId, combo, nullptr, nullptr));
  EXPECT_NEAR(panel->GetTargetZoom(), 0.6f, 1e-5);

  // Closing: null data (the OK button's empty data) answers true.
  EXPECT_TRUE(panel->OnCommand(RGUIPanel::kZoomSliderCloseId, combo, nullptr, nullptr));
  EXPECT_FALSE(combo->open);
  bool yes = true;
  // The data points at a bool, and the answer is its opposite: true gives false, false gives true,
  // and no data counts like false.
  EXPECT_FALSE(panel->OnCommand(RGUIPanel::kZoomSliderCloseId, combo, &yes, nullptr));
  bool no = false;
  EXPECT_TRUE(panel->OnCommand(RGUIPanel::kZoomSliderCloseId, combo, &no, nullptr));
  EXPECT_TRUE(panel->OnCommand(RGUIPanel::kZoomSliderCancelId, combo, nullptr, nullptr));

  // A button deleted on its own leaves its pointer behind: the panel answers
  // null, never the gone control (a picture of the panel hides the button).
  combo->DeleteLater();
  // DeleteLater only queues the button; this call destroys it, and combo must not be followed from
  // here on.
  DeleteQueuedControls();
  EXPECT_EQ(panel->GetZoomButton(), nullptr);
}

TEST_F(ZoomTest, ZoomButtonTakesTheCornerInsideTheBars) {
  ASSERT_TRUE(RegisterControlType(56, &FakeZoomCombo::Create));
  auto* panel = new RGUIPanel(false);
  made.push_back(panel);
  panel->SetSize(400, 300);
  panel->SetZoomEnabled(true);
  panel->CreateZoomButton();
  AddChildAt(panel, 0, 0, 50, 50);
  panel->Update();
  RGUIControl* button = panel->GetZoomButton();
  ASSERT_NE(button, nullptr);
  EXPECT_FLOAT_EQ(button->iWidth, 46);
  // The bars' thickness is kept free although the 50 x 50 content needs neither bar, so a bar that
  // appears later doesn't cover the button.
  EXPECT_FLOAT_EQ(button->iRelativeX, 400 - (panel->GetVBar()->GetThickness() + 46));
  EXPECT_FLOAT_EQ(button->iRelativeY, 300 - (panel->GetHBar()->GetThickness() + 46));
}

// ---------------------------------------------------------------------------
// Bars shown only while scrolling.

TEST_F(PanelTest, BarShownForScrollingHidesAfter2001Ms) {
  struct Case {
    int64_t elapsed;
    bool dragging;
    bool visible;
  };
  const Case cases[] = {{2000, false, true}, {2001, false, false}, {5000, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    RGUIPanel* panel = Make(400, 300);
    panel->SetShowVScrollOnlyWhileScrolling(true);
    AddChildAt(panel, 0, 0, 100, 3000);
    panel->Update();
    RGUIScrollBarV* bar = panel->GetVBar();
    // The content overflows by 2700, but in this mode that alone doesn't show the bar. The test
    // turns it on by hand and stamps the activity time, as scrolling would.
    EXPECT_FALSE(bar->bVisible);
    bar->SetVisible(true);
    panel->MutableLayoutState().tLastScrollActivity = RAppClock::GetFrameTime();
    // The dragging case is made by giving the bar a fling velocity; a bar still in motion stays on
    // even after 5000 ms.
    if (c.dragging) bar->SetFlingVelocity(100, 16);
    AdvanceClock(c.elapsed);
    // The hiding is done in this step, so a bar whose time is up stays on until the step runs.
    panel->StepZoomAnimation();
    EXPECT_EQ(bar->bVisible, c.visible);
  }
}

// ---------------------------------------------------------------------------
// Notifications.

TEST_F(PanelTest, EightNotificationsReachTheReceiver) {
  auto* receiver = new Recorder;
  made.push_back(receiver);
  struct Case {
    const char* what;
    std::vector<RInputEvent> events;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {"press and click", {PointerEvent(kLeftDown, 50, 60), PointerEvent(kLeftUp, 50, 60)}, {5, 6}},
      {"right press and right click",
       {PointerEvent(kRightDown, 70, 80), PointerEvent(kRightUp, 70, 80)},
       {7, 8}},
      {"zoom by wheel", {WheelEvent(1)}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    receiver->ids.clear();
    // The ids 1 to 8 stand in the constructor's order, and the checks show what each is for: 1
    // zoom, 2 scrolling, 3 long press, 4 double click, 5 press, 6 click, 7 right press, 8 right
    // click.
    RGUIPanel* panel = Make<RGUIPanel>(400, 300, 1, 2, 3, 4, 5, 6, 7, 8,
                                       static_cast<RInput*>(receiver));
    panel->SetZoomEnabled(true);
    for (const RInputEvent& e : c.events) panel->HandleInput(kScreen, 1, &e, true);
    EXPECT_EQ(receiver->ids, c.ids);
  }

  RGUIPanel* panel =
      Make<RGUIPanel>(400, 300, 1, 2, 3, 4, 5, 6, 7, 8, static_cast<RInput*>(receiver));
  receiver->ids.clear();
  // The right press above filled the gesture record with its point.
  const RRectF clip{1, 2, 3, 4};
  // The handlers are called directly, without pointer events. Each overwrites the one shared
  // gesture record, so a receiver has to read it before the next gesture.
  EXPECT_TRUE(panel->OnLongPress(clip, 2, 5, 6));
  EXPECT_TRUE(LastPanelGesture.rClip == clip);
  EXPECT_EQ(LastPanelGesture.fScale, 2);
  EXPECT_EQ(LastPanelGesture.fX, 5);
  EXPECT_EQ(LastPanelGesture.fY, 6);
  EXPECT_TRUE(panel->OnDoubleClick(clip, 1, 11, 12));
  EXPECT_EQ(LastPanelGesture.fX, 11);
  EXPECT_EQ(receiver->tap.x, 11);
  EXPECT_EQ(receiver->tap.y, 12);
  EXPECT_TRUE(panel->OnCommand(RGUIPanel::kVBarPositionId, panel->GetVBar(), nullptr, nullptr));
  EXPECT_EQ(receiver->ids, (std::vector<int>{3, 4, 2}));

  // A right press records its point too.
  EXPECT_TRUE(panel->OnRightPress(clip, 3, 21, 22));
  EXPECT_EQ(LastPanelGesture.fScale, 3);
  EXPECT_EQ(LastPanelGesture.fY, 22);
}

TEST_F(PanelTest, ScrollNotificationSkipsAReceiverThatIsGone) {
  auto* receiver = new Recorder;
  RGUIPanel* panel =
      Make<RGUIPanel>(400, 300, 0, 2, 0, 0, 0, 0, 0, 0, static_cast<RInput*>(receiver));
  // The receiver never went into made, so it is deleted once. The panel was given its address and
  // has to find out that the control is gone before calling it; the command counts as handled all
  // the same.
  delete receiver;
  EXPECT_TRUE(panel->OnCommand(RGUIPanel::kHBarPositionId, panel->GetHBar(), nullptr, nullptr));
}

// ---------------------------------------------------------------------------
// Fade margins and PDF slices.

TEST(PanelFadeAlpha, FollowsTheRangeAndNeverWraps) {
  struct Case {
    float part, range;
    int alpha;
  };
  const Case cases[] = {
      {100, 400, 63}, {300, 400, 191}, {0, 400, 0},  {400, 400, 255},
      {100, 0, 0},    {500, 400, 255},  // over-scroll: 318 stays 255, not 62
      {-50, 400, 0},                    // not 225
  };
  for (const Case& c : cases) {
    // The alpha is 255 x part / range, cut to a whole number and held to 0 to 255: 100 of 400
    // gives 63.75, so 63. A range of 0 gives 0 instead of a division by zero.
    EXPECT_EQ(RGUIPanelWithFadeMargins::FadeAlpha(c.part, c.range), c.alpha)
        << c.part << " / " << c.range;
  }
}

TEST_F(PanelTest, PdfSlicesWriteTenChildrenAtATime) {
  RGUIPanel* panel = Make(400, 300);
  panel->SetShowBackground(false);
  CallbackRecorder before, after;
  panel->SetRenderCallbacks(&before, 1, &after, 2);
  std::vector<CountingChild*> children;
  for (int i = 0; i < 25; ++i) {
    // A 5 x 5 grid that ends at (90, 90), so every child is in view and each counts toward the
    // slices.
    children.push_back(AddChildAt<CountingChild>(panel, (i % 5) * 20.0f, (i / 5) * 20.0f, 10, 10));
  }
  panel->Update();
  RRectF rect = kScreen;
  std::vector<int> answers;
  int next = 0;
  do {
    // The answer is the index to start the next slice from; ten children at a time give 10, 20 and
    // 25. Each callback runs once for the whole export, not once per slice. The limit on answers
    // ends the loop if the index stops advancing.
    next = panel->ExportPdfSlice(rect, 1, next, 1000000, nullptr, nullptr, nullptr);
    answers.push_back(next);
  } while (next < 25 && answers.size() < 10);
  EXPECT_EQ(answers, (std::vector<int>{10, 20, 25}));
  EXPECT_EQ(before.calls, (std::vector<std::string>{"pdf1"}));
  EXPECT_EQ(after.calls, (std::vector<std::string>{"pdf2"}));
  for (CountingChild* child : children) EXPECT_EQ(child->pdfWrites, 1);
  EXPECT_TRUE(rect == kScreen);
}

// A page meets few of many children: a slice passes over the others
// without counting them, so one slice writes the page's children.
TEST_F(PanelTest, PdfSlicesCountOnlyTheChildrenTheyWrite) {
  RGUIPanel* panel = Make(400, 300);
  panel->SetShowBackground(false);
  std::vector<CountingChild*> far;
  for (int i = 0; i < 2000; ++i) {
    far.push_back(AddChildAt<CountingChild>(panel, 5000.0f + (i % 50) * 20.0f,
                                            5000.0f + (i / 50) * 20.0f, 10, 10));
  }
  std::vector<CountingChild*> near;
  for (int i = 0; i < 12; ++i) {
    near.push_back(AddChildAt<CountingChild>(panel, i * 25.0f, 40, 10, 10));
  }
  panel->Update();
  // The far children stretch the content beyond 5000; scrolling to its start makes sure that the
  // near ones, 0 to 285 across at y 40, are the ones in view.
  panel->SetScrollPositionImmediate(panel->GetContentMin().x, panel->GetContentMin().y);
  RRectF rect = kScreen;
  std::vector<int> answers;
  int next = 0;
  do {
    // The near children have indexes 2000 to 2011. The first slice passes over all 2000 far ones,
    // writes ten and answers 2010; the second answers 2012.
    next = panel->ExportPdfSlice(rect, 1, next, 1000000, nullptr, nullptr, nullptr);
    answers.push_back(next);
  } while (next < 2012 && answers.size() < 10);
  // Ten of the twelve, then the last two.
  EXPECT_EQ(answers, (std::vector<int>{2010, 2012}));
  for (CountingChild* child : near) EXPECT_EQ(child->pdfWrites, 1);
  for (CountingChild* child : far) EXPECT_EQ(child->pdfWrites, 0);
}

// ---------------------------------------------------------------------------
// XML form and copy.

TEST_F(PanelTest, ElementWithoutFlagsLoadsWithScrollingAndBackgroundOff) {
  RGUIPanel* panel = Make(400, 300);
  RXMLTag bare(u"Panel");
  // A flag missing from the element reads as off and doesn't keep the panel's own value. SaveXml
  // matches this by leaving out a flag that is off, as the horizontal one below.
  EXPECT_TRUE(panel->LoadXml(&bare));
  EXPECT_FALSE(panel->GetAllowVerticalScroll());
  EXPECT_FALSE(panel->GetAllowHorizontalScroll());
  EXPECT_FALSE(panel->GetShowBackground());

  RGUIPanel* source = Make(400, 300);
  source->SetZoomEnabled(true);
  source->SetShowVScrollOnlyWhileScrolling(true);
  source->SetAllowHorizontalScroll(false);
  source->SetBackgroundColor({10, 20, 30, 255});
  source->SetBackShape(5, {1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}, {0, 0, 0, 0}, false, 2,
                       10, 0, 0, 0);
  std::unique_ptr<RXMLTag> tag(source->SaveXml());
  ASSERT_NE(tag, nullptr);
  EXPECT_FALSE(tag->HasAttribute(u"bAllowHorizontalScroll"));
  RGUIPanel* loaded = Make(10, 10);
  ASSERT_TRUE(loaded->LoadXml(tag.get()));
  EXPECT_TRUE(loaded->IsZoomEnabled());
  EXPECT_TRUE(loaded->GetShowVScrollOnlyWhileScrolling());
  EXPECT_TRUE(loaded->GetAllowVerticalScroll());
  EXPECT_FALSE(loaded->GetAllowHorizontalScroll());
  EXPECT_TRUE(loaded->GetShowBackground());
  EXPECT_TRUE(loaded->GetBackgroundColor() == RColorRGBA(10, 20, 30, 255));
  ASSERT_NE(loaded->pBackShape, nullptr);
  EXPECT_TRUE(loaded->pBackShape->cBackColor == RColorRGBA(1, 2, 3, 255));

  // A later element without the shape removes it.
  EXPECT_TRUE(loaded->LoadXml(&bare));
  EXPECT_EQ(loaded->pBackShape, nullptr);
}

TEST_F(PanelTest, BackgroundNameComesBackWhetherOrNotItNamesAPicture) {
  // A name that finds no picture (a file from a newer skin, or damaged) is
  // written back as read, not replaced by the white pixel of an empty one.
  RAnimation::Shutdown();
  RAnimation::EnumerateAnimations(u"");
  const struct {
    const char16_t* stored;
    const char16_t* saved;  // null: not written
  } cases[] = {
      {u"GUI/Panels/Default/Panel1", u"GUI/Panels/Default/Panel1"},
      {u"GUI/Misc/NoSuchPicture", u"GUI/Misc/NoSuchPicture"},
      {u"No/Such/Group/Picture", u"No/Such/Group/Picture"},
      {u"NoFolder", u"NoFolder"},
      {u"GUI\\Misc\\Gone", u"GUI\\Misc\\Gone"},
      {u"", u"GUI/Misc/WhitePixel"},
  };
  for (const auto& c : cases) {
    const std::string label = RStringUtils::ToUTF8(c.stored);
    RXMLTag element(u"Panel");
    element.SetAttribute(u"sBackgroundResource", c.stored);
    RGUIPanel* panel = Make(100, 100);
    ASSERT_TRUE(panel->LoadXml(&element));
    std::unique_ptr<RXMLTag> saved(panel->SaveXml());
    const std::u16string* name = saved->GetAttribute(u"sBackgroundResource");
    ASSERT_NE(name, nullptr) << label;
    EXPECT_EQ(*name, c.saved) << label;
    // A copy keeps it too, and a panel given a skin in code forgets it.
    RGUIPanel copy(panel);
    // This frees the element that name was read from, so name must not be used from here on.
    saved.reset(copy.SaveXml());
    EXPECT_EQ(*saved->GetAttribute(u"sBackgroundResource"), c.saved) << label;
    copy.SetCurrentResource(u"GUI/Panels/Default/Panel1");
    saved.reset(copy.SaveXml());
    EXPECT_EQ(*saved->GetAttribute(u"sBackgroundResource"), u"GUI/Panels/Default/Panel1") << label;
  }
  RAnimation::Shutdown();
}

// A panel that grows by animation ends with its background as large as
// itself: each step of the size comes after the pass that sized the
// background, and the next pass sizes it again.
TEST_F(PanelTest, TheBackgroundFollowsASizeAnimationToItsEnd) {
  struct Probe : RGUIPanel {
    using RGUIPanel::RGUIPanel;
    // The size is kept in the sprite once there is one and in the resting record until then, so
    // the probe has to ask whichever holds it.
    float Width() const { return pBackground ? pBackground->fWidth : restingBackground.width; }
    float Height() const { return pBackground ? pBackground->fHeight : restingBackground.height; }
  };
  Probe panel(false);
  panel.SetShowBackground(true);
  panel.SetSize(100, 50);
  panel.Tick();
  ASSERT_FLOAT_EQ(panel.Width(), 100);
  panel.AnimateToSize(200, 80);
  // Runs until the target width is cleared and no layout is due. Stopping at the cleared target
  // alone could miss the last pass, the one that gives the background its final size. At 16 ms a
  // step the loop covers 4.8 seconds at most.
  for (int i = 0; i < 300 && (IsTargetSet(panel.RawTargetWidth()) || panel.bNeedsLayout); ++i) {
    AdvanceClock(16);
    panel.Tick();
  }
  EXPECT_FLOAT_EQ(panel.iWidth, 200);
  EXPECT_FLOAT_EQ(panel.Width(), 200);
  EXPECT_FLOAT_EQ(panel.Height(), 80);
}

// A panel read from XML ends with the background its element names, the
// same as a panel given the element's control resource and then that
// background in code, for resources plain, with a query, or naming no
// picture, and for backgrounds absent, plain, with a query, or unfound.
TEST_F(PanelTest, ReadBackgroundEqualsTheResourceThenTheBackgroundSetInCode) {
  struct Probe : RGUIPanel {
    using RGUIPanel::RGUIPanel;
    using RGUIPanel::BackgroundAnimationName;
    using RGUIPanel::BackgroundGroupName;
    using RGUIPanel::BackgroundHasAnimation;
    using RGUIPanel::SetBackgroundAnimation;
    bool HasSprite() const { return pBackground != nullptr; }
    float Width() const { return pBackground ? pBackground->fWidth : restingBackground.width; }
    float Height() const { return pBackground ? pBackground->fHeight : restingBackground.height; }
  };
  RAnimation::Shutdown();
  RAnimation::EnumerateAnimations(u"");
  // Five resources and five backgrounds give 25 pairs. Null means that the attribute is left out,
  // which isn't the same case as an empty string.
  const char16_t* const resources[] = {
      nullptr, u"", u"GUI/Panels/Default/Panel1", u"GUI/Misc/WhitePixel?width=7&height=9",
      u"No/Such/Picture"};
  const char16_t* const backgrounds[] = {
      nullptr, u"GUI/Panels/Default/Panel1", u"GUI/Misc/NoSuchPicture",
      u"GUI/Misc/WhitePixel?width=3", u"NoFolder"};
  for (const char16_t* resource : resources) {
    for (const char16_t* background : backgrounds) {
      const std::string label = RStringUtils::ToUTF8(resource ? resource : u"(none)") + " / " +
                                RStringUtils::ToUTF8(background ? background : u"(none)");
      RXMLTag element(u"Panel");
      if (resource) element.SetAttribute(u"sCurrentResource", resource);
      if (background) element.SetAttribute(u"sBackgroundResource", background);
      Probe read(true);
      ASSERT_TRUE(read.LoadXml(&element)) << label;

      Probe set(true);
      // A missing resource equals an empty one, and a missing background equals the white pixel;
      // this is the rule LoadXml is held to.
      set.SetCurrentResource(resource ? resource : u"");
      const std::u16string path = background ? background : u"GUI/Misc/WhitePixel";
      // Splits at the last slash of either kind: GUI/Panels/Default/Panel1 gives the group
      // GUI/Panels/Default and the name Panel1. NoFolder has no slash, so its group is empty and
      // all of it is the name.
      const size_t slash = path.find_last_of(u"/\\");
      set.SetBackgroundAnimation(slash == std::u16string::npos ? u"" : path.substr(0, slash),
                                 slash == std::u16string::npos ? path : path.substr(slash + 1));

      EXPECT_EQ(read.sCurrentResource, set.sCurrentResource) << label;
      EXPECT_EQ(read.BackgroundGroupName(), set.BackgroundGroupName()) << label;
      EXPECT_EQ(read.BackgroundAnimationName(), set.BackgroundAnimationName()) << label;
      EXPECT_EQ(read.BackgroundHasAnimation(), set.BackgroundHasAnimation()) << label;
      EXPECT_EQ(read.HasSprite(), set.HasSprite()) << label;
      EXPECT_EQ(read.Width(), set.Width()) << label;
      EXPECT_EQ(read.Height(), set.Height()) << label;
    }
  }
  RAnimation::Shutdown();
}

// Panels given backgrounds in turns of the same and other pictures (the
// look-up that a panel remembers from the one before, and a new one) rest
// on what a sprite given the same picture finds, also after the catalogue
// was emptied and built again, whose groups are not the ones remembered.
TEST_F(PanelTest, BackgroundLookUpsFollowTheCatalogue) {
  struct Probe : RGUIPanel {
    using RGUIPanel::RGUIPanel;
    using RGUIPanel::SetBackgroundAnimation;
    const RestingBackground& Rest() const { return restingBackground; }
  };
  struct Picture {
    const char16_t* group;
    const char16_t* name;
  };
  // The order matters. A repeat asks for what was just looked up, the next turn for something
  // else, and a name that finds no picture is asked twice, so a remembered miss is tried as well.
  const Picture turns[] = {
      {u"GUI/Panels/Default", u"Panel1"}, {u"GUI/Panels/Default", u"Panel1"},
      {u"GUI/Misc", u"WhitePixel"},       {u"GUI/Panels/Default", u"Panel1"},
      {u"GUI/Misc", u"NoSuchPicture"},    {u"GUI/Misc", u"NoSuchPicture"},
      {u"NoSuchGroup", u"Panel1"},        {u"", u""},
      {u"GUI/Panels/Default", u"Panel1"},
  };
  auto expectAsASprite = [&](const std::string& when) {
    for (const Picture& turn : turns) {
      const std::string label = when + " " + RStringUtils::ToUTF8(turn.group) + "/" +
                                RStringUtils::ToUTF8(turn.name);
      Probe panel(true);
      panel.SetBackgroundAnimation(turn.group, turn.name);
      RSprite sprite;
      sprite.SetAnimationGroup(turn.group);
      sprite.SetAnimation(turn.name);
      // Group and sequence are compared by address: both must lead to the same catalogue entry,
      // not just to one of equal name.
      EXPECT_EQ(panel.Rest().group, sprite.pAnimationGroup) << label;
      EXPECT_EQ(panel.Rest().animation, sprite.pAnimation) << label;
      EXPECT_EQ(panel.Rest().width, sprite.fWidth) << label;
      EXPECT_EQ(panel.Rest().height, sprite.fHeight) << label;
    }
  };
  RAnimation::Shutdown();
  RAnimation::EnumerateAnimations(u"");
  // Makes sure the picture exists; with an empty catalogue both sides would find nothing and
  // agree.
  ASSERT_NE(RAnimation::FindSequence(u"GUI/Panels/Default", u"Panel1"), nullptr);
  expectAsASprite("catalogue built");
  RAnimation::Shutdown();
  // The groups found before are gone now, so a remembered address must not be given out again; the
  // null check below says so for a picture that was found a moment ago.
  expectAsASprite("catalogue empty");
  Probe none(true);
  none.SetBackgroundAnimation(u"GUI/Panels/Default", u"Panel1");
  EXPECT_EQ(none.Rest().group, nullptr);
  RAnimation::EnumerateAnimations(u"");
  expectAsASprite("catalogue built again");
  RAnimation::Shutdown();
}

TEST_F(PanelTest, CopyTakesThePanelProperties) {
  RGUIPanel* source = Make(400, 300);
  source->SetZoomEnabled(true);
  source->SetZoom(0.5f);
  source->SetMinimumZoom(0.1f);
  source->SetContentMargins(7, 8);
  source->SetAllowVerticalScroll(false);
  RGUIPanel copy(source);
  EXPECT_TRUE(copy.IsZoomEnabled());
  EXPECT_FLOAT_EQ(copy.GetZoomValue(), 0.5f);
  EXPECT_FLOAT_EQ(copy.GetMinimumZoom(), 0.1f);
  EXPECT_FLOAT_EQ(copy.fContentMarginX, 7);
  EXPECT_FALSE(copy.GetAllowVerticalScroll());
  EXPECT_NE(copy.GetVBar(), source->GetVBar());
}

// ---------------------------------------------------------------------------
// The culling index answers what a test of every child answers.

bool MeetsLinear(const RGUIControl* child, const RRectF& v) {
  // All four comparisons include equality, so rectangles that only touch meet, and a view without
  // width or height can meet a child.
  auto meets = [&](float top, float left, float bottom, float right) {
    return left <= v.right && v.left <= right && top <= v.bottom && v.top <= bottom;
  };
  const float x = child->iRelativeX, y = child->iRelativeY;
  if (meets(y, x, y + child->iHeight, x + child->iWidth)) return true;
  // An attached control is placed relative to its owner, so the owner's position is added. A label
  // 600 to the right keeps its owner in the result when the owner itself is out of view. Controls
  // attached to the attached ones are not looked at.
  for (const RGUIControl* a : child->GetAttachedControls()) {
    const float ax = x + a->iRelativeX, ay = y + a->iRelativeY;
    if (meets(ay, ax, ay + a->iHeight, ax + a->iWidth)) return true;
  }
  return false;
}

TEST_F(PanelTest, CullIndexMatchesATestOfEveryChild) {
  TestControl parent;
  uint32_t seed = 12345;
  auto next = [&](int mod) {
    // A fixed sequence in 32-bit unsigned arithmetic, where overflow wraps by definition. The low
    // 8 bits are dropped before the remainder is taken, as they repeat soonest in such a
    // generator.
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>((seed >> 8) % static_cast<uint32_t>(mod));
  };
  for (int i = 0; i < 600; ++i) {
    // Every 97th child, 7 in all, is 4000 x 3000. Together with the labels 600 away from their
    // owners, these are the cases in which a child's own position says little about where it can
    // be seen.
    const bool huge = i % 97 == 0;
    TestControl* child = AddChildAt(&parent, next(5000), next(5000), huge ? 4000 : next(80) + 1,
                                    huge ? 3000 : next(60) + 1);
    if (i % 50 == 0) {
      // An attached label far to the right of its owner.
      TestControl* label = AddChildAt(child, 600, 0, 40, 20);
      label->ApplyParentRelationship(1);
    }
  }
  RGUIPanelCullIndex index;
  index.Rebuild(parent);
  std::vector<int> got;
  for (int q = 0; q < 200; ++q) {
    const float x = next(5200) - 100, y = next(5200) - 100;
    const RRectF v{y, x, y + next(600), x + next(800)};
    ASSERT_TRUE(index.Query(parent, v, got));
    std::vector<int> expected;
    for (int i = 0; i < parent.GetChildCount(); ++i) {
      if (MeetsLinear(parent.GetChild(i), v)) expected.push_back(i);
    }
    // Candidates are a superset in index order; the draw tests each one.
    std::vector<int> filtered;
    // Surplus candidates drop out here; a child missing from the index's answer, listed twice or
    // out of order makes the comparison fail.
    for (int i : got) {
      if (MeetsLinear(parent.GetChild(i), v)) filtered.push_back(i);
    }
    ASSERT_EQ(filtered, expected) << "query " << q;
  }
  // A reordered list answers the new indexes, still ascending.
  const RRectF all{-1e6f, -1e6f, 1e6f, 1e6f};
  parent.SwapChildren(0, 1);
  // The test doesn't call Rebuild after the swap, so Query has to notice the changed list by
  // itself.
  EXPECT_TRUE(index.Query(parent, all, got));
  EXPECT_EQ(got.size(), 600u);
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
}

TEST_F(PanelTest, OverlapSearchesPlaceTheChildrenInContentSpace) {
  RGUIPanel* panel = Make(400, 300);
  TestControl* top = AddChildAt(panel, 0, 0, 100, 100);
  TestControl* low = AddChildAt(panel, 0, 1000, 100, 100);
  panel->Update();
  panel->UpdateTargetScreenRect();
  const RRectF r = panel->rTargetScreenRect;
  // The rectangles below are in screen units; dividing by the scale turns panel units into them at
  // any screen scale. nearTop lies 10 to 20 inside the panel's corner, lower 110 to 120 down.
  const float s = panel->fScreenScale;
  const RRectF nearTop{r.top + 10 / s, r.left + 10 / s, r.top + 20 / s, r.left + 20 / s};
  const RRectF lower{r.top + 110 / s, r.left + 10 / s, r.top + 120 / s, r.left + 20 / s};
  EXPECT_EQ(panel->FindControlAtAbsolute(nearTop, nullptr, kAnyControlType, 0, 0, nullptr,
                                         nullptr),
            top);
  // Content y 1000 shows 100 below the panel's top once 900 are scrolled.
  panel->SetScrollPositionImmediate(0, 900);
  // 10 to 20 below the top is now content 910 to 920, between the two children, so nothing is
  // found.
  EXPECT_EQ(panel->FindControlAtAbsolute(nearTop, nullptr, kAnyControlType, 0, 0, nullptr,
                                         nullptr),
            nullptr);
  EXPECT_EQ(panel->FindControlAtAbsolute(lower, nullptr, kAnyControlType, 0, 0, nullptr, nullptr),
            low);
  EXPECT_EQ(panel->CollectControlsAt(lower, nullptr, kAnyControlType, 0, 0, nullptr),
            (std::set<RGUIControl*>{low}));
}

// ---------------------------------------------------------------------------
// The background at rest.

std::string Utf8(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

// What the panel answers about its background, and its XML form.
std::string BackgroundAnswers(RGUIPanel& panel) {
  std::unique_ptr<RXMLTag> tag(panel.SaveXml());
  const RColorRGBA c = panel.GetColor();
  const RColorRGBA b = panel.GetBackgroundColor();
  return std::to_string(panel.GetAlpha()) + " " + std::to_string(panel.GetBackgroundAlpha()) +
         " " + std::to_string(panel.GetShapeAlpha()) + " " + std::to_string(panel.GetFade()) +
         " " + std::to_string(panel.IsShown()) + " " + std::to_string(c.r) + "," +
         std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a) + " " +
         std::to_string(b.a) + " " + Utf8(tag->ToString(true, true));
}

// The drawing state of a sprite (not its buffers or fade clock).
std::string SpriteState(const RSprite& s) {
  return Utf8(s.GetAnimationPath()) + " " + std::to_string(s.fX) + "," + std::to_string(s.fY) +
         "," + std::to_string(s.fWidth) + "," + std::to_string(s.fHeight) + " " +
         std::to_string(s.cDiffuse.r) + "," + std::to_string(s.cDiffuse.g) + "," +
         std::to_string(s.cDiffuse.b) + "," + std::to_string(s.cDiffuse.a) + " " +
         std::to_string(s.uTargetAlpha) + " " + std::to_string(s.uCurrentAlpha) + " " +
         std::to_string(s.bVisible) + std::to_string(s.bFade) + std::to_string(s.bFlipH) +
         std::to_string(s.bFlipV) + " " + std::to_string(s.fRotation) + " " +
         std::to_string(s.iFrame) + " " + std::to_string(s.pImage != nullptr);
}

// Pairs of panels, one whose background sprite is made at once and one
// whose background rests until something needs the sprite, take the same
// random operations; after each step they answer alike, and a sprite made
// at any point holds what the other one holds.
TEST_F(PanelTest, ARestingBackgroundAnswersAsAMadeSpriteThroughRandomWork) {
  // Other tests here empty the catalogue when they end, so it is read again only if it is missing.
  if (RAnimation::FindAnimation(u"GUI/Misc") == nullptr) RAnimation::EnumerateAnimations(u"");
  const std::u16string resources[] = {u"GUI/Panels/Default/Panel1", u"GUI/Misc/WhitePixel",
                                      u"GUI/Nowhere/Missing", u"Panel1",
                                      u"GUI/Misc/WhitePixel?Diffuse=0x646464"};
  const RColorRGBA colours[] = {{255, 255, 255, 255}, {0, 0, 0, 0}, {10, 20, 30, 40},
                                {200, 100, 50, 255}, {0, 0, 0, 255}};
  const uint8_t alphas[] = {0, 1, 128, 254, 255};
  // The fixed seed repeats the same 40 runs of 30 steps each time. All values of a step are drawn
  // whatever the operation, before either panel is touched, so both get the same ones.
  std::mt19937 random(77);
  for (int run = 0; run < 40; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    RGUIPanel* warm = Make(200, 100, false);
    RGUIPanel* slim = Make(200, 100, false);
    // Asking for the sprite makes it, which is all that sets the two apart.
    warm->BackgroundSprite();
    for (int step = 0; step < 30; ++step) {
      const int op = static_cast<int>(random() % 11);
      SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
      const auto& resource = resources[random() % std::size(resources)];
      const RColorRGBA colour = colours[random() % std::size(colours)];
      const uint8_t alpha = alphas[random() % std::size(alphas)];
      const bool flag = random() % 2 == 0;
      const float w = static_cast<float>(50 + random() % 3 * 40);
      // Saved once from warm before the loop. Saved inside it, slim would load what warm had
      // become after loading, not the form warm itself was given.
      std::unique_ptr<RXMLTag> form(op == 8 ? warm->SaveXml() : nullptr);
      for (RGUIPanel* p : {warm, slim}) {
        switch (op) {
          case 0: p->SetCurrentResource(resource); break;
          case 1: p->SetVisible(flag); break;
          case 2: p->SetAlpha(alpha); break;
          case 3: p->SetColor(colour); break;
          case 4: p->SetBackgroundAlpha(alpha); break;
          case 5: p->SetBackgroundColor(colour); break;
          case 6: p->SetFade(flag); break;
          case 7:
            p->SetSize(w, 80);
            p->Update();
            break;
          case 8: p->LoadXml(form.get()); break;
          case 9: {
            RGUIPanel source(false);
            if (flag) source.SetBackgroundColor(colour);
            p->CopyPanelFrom(&source);
            break;
          }
          default:
            // A first draw makes the sprite.
            if (p == slim && flag) p->BackgroundSprite();
            break;
        }
      }
      ASSERT_EQ(BackgroundAnswers(*slim), BackgroundAnswers(*warm));
      // The sprite a copy of the slim panel makes now.
      RGUIPanel copy(false);
      // Asking slim for its sprite would end its rest, so a copy is asked in its place; slim goes
      // on resting until an operation needs the sprite or the run ends.
      copy.CopyPanelFrom(slim);
      ASSERT_EQ(SpriteState(copy.BackgroundSprite()), SpriteState(warm->BackgroundSprite()));
    }
    EXPECT_EQ(SpriteState(slim->BackgroundSprite()), SpriteState(warm->BackgroundSprite()));
  }
}

// A panel that is built, sized and laid out but never drawn holds no
// background sprite.
TEST_F(PanelTest, ABackgroundIsMadeOnlyWhenSomethingNeedsTheSprite) {
  RGUIPanel* panel = Make(200, 100, false);
  panel->SetVisible(false);
  panel->SetVisible(true);
  panel->SetAlpha(200);
  panel->Update();
  std::unique_ptr<RXMLTag> tag(panel->SaveXml());
  EXPECT_FALSE(panel->HasBackgroundSprite());
  // Visibility, alpha, layout and saving all went by without the sprite. Turning the fade off is
  // the first call here that needs it.
  panel->SetFade(false);
  EXPECT_TRUE(panel->HasBackgroundSprite());
}

}  // namespace
