// The loading screen: its box on wide and narrow screens, the start-up
// look's progress line, the panel look's slider and moving knob, its texts,
// showing and hiding at once, and the input it swallows (pointer) and
// passes (keys) while the views wait below.
#include <memory>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/widgets/RGUILoadingScreen.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/WidgetTestSupport.h"

namespace {

// Six of the seven tests build their screen through Make, which shows it, ticks it once and
// records it; TearDown then queues every recorded screen for deletion before the base fixture's
// teardown. Checks read the control's fields, sprites and paths directly, so they depend on when
// layout has run: geometry is read after a tick, while progress values and texts are read right
// after their setters. The factory test is apart: it owns its two controls through unique_ptr and
// never registers them here.
class LoadingScreenTest : public WidgetTest {
 protected:
  void TearDown() override {
    for (RGUILoadingScreen* s : screens) s->DeleteLater();
    WidgetTest::TearDown();
  }
  RGUILoadingScreen* Make(int mode) {
    auto* s = new RGUILoadingScreen(mode, true);
    screens.push_back(s);
    s->SetVisible(true);
    s->Tick();
    return s;
  }
  std::vector<RGUILoadingScreen*> screens;
};

TEST_F(LoadingScreenTest, TheBoxIsCentredAndNoWiderThanTheScreen) {
  const struct {
    float screenW, screenH;
    RRectF box;  // top, left, bottom, right
  } cases[] = {
      {800, 600, {200, 200, 400, 600}},
      {300, 600, {200, 0, 400, 300}},  // narrower than 400: as wide as the screen
      {800, 150, {0, 200, 150, 600}},
  };
  for (const auto& c : cases) {
    // The rectangle is given as top, left, bottom, right, so the height comes before the width.
    SetScreenRect({0, 0, c.screenH, c.screenW});
    // The result is dropped; the call is made for its effect, between setting the new rectangle
    // and building the screen that is laid out from it.
    GetSavedScreenRect(true);
    RGUILoadingScreen* s = Make(RGUILoadingScreen::kPanelMode);
    const RRectF box{s->iRelativeY, s->iRelativeX, s->iRelativeY + s->iHeight,
                     s->iRelativeX + s->iWidth};
    // On 800 x 600 a box of 400 by 200 leaves (800 - 400) / 2 = 200 at the left and (600 - 200) /
    // 2 = 200 above. On a height of 150 the box is cut to 150 and starts at 0.
    EXPECT_EQ(box, c.box) << c.screenW << " x " << c.screenH;
    EXPECT_EQ(s->sprBackdrop.GetWidth(), c.screenW);
    EXPECT_EQ(s->sprBackdrop.GetHeight(), c.screenH);
  }
}

TEST_F(LoadingScreenTest, TheProgressLineCoversItsShareOfTheTrack) {
  RGUILoadingScreen* s = Make(RGUILoadingScreen::kStartUpMode);
  ASSERT_EQ(s->iWidth, 400);
  // The grey track runs from 20 to 380 at a fixed height.
  const std::vector<RPointF>& track = s->pathTrack.GetPoints();
  ASSERT_FALSE(track.empty());
  EXPECT_FLOAT_EQ(track.front().x, 20);
  EXPECT_FLOAT_EQ(track.back().x, 380);
  // The end is 20 + 360 * progress / 100, so 1 gives 23.6 and 50 gives 200. Progress is not
  // clamped: 150 gives 560, beyond the track's end at 380.
  const struct {
    float progress;
    float end;  // 0: no line
  } cases[] = {{0, 0}, {1, 23.6f}, {50, 200}, {100, 380}, {150, 560}};
  for (const auto& c : cases) {
    s->SetProgress(c.progress);
    EXPECT_EQ(s->GetProgress(), c.progress);
    const std::vector<RPointF>& line = s->pathProgress.GetPoints();
    // 0 can stand for "no line" because a drawn line starts at 20.
    if (c.end == 0) {
      EXPECT_TRUE(line.empty()) << c.progress;
      continue;
    }
    ASSERT_FALSE(line.empty()) << c.progress;
    EXPECT_FLOAT_EQ(line.front().x, 20);
    EXPECT_NEAR(line.back().x, c.end, 1e-3) << c.progress;
    EXPECT_FLOAT_EQ(line.back().y, track.back().y);
  }
}

TEST_F(LoadingScreenTest, TheTextsAreTheScreensOwnUntilSet) {
  RGUILoadingScreen* s = Make(RGUILoadingScreen::kStartUpMode);
  EXPECT_EQ(s->GetTitle(), u"Loading Resources");
  EXPECT_EQ(s->GetSubtitle(), u"Please wait...");
  s->SetTitle(u"A");
  s->SetSubtitle(u"B");
  EXPECT_EQ(s->GetTitle(), u"A");
  EXPECT_EQ(s->GetSubtitle(), u"B");
  // A language change puts the default title back, so an owner with its own title has to set it
  // again afterwards.
  s->OnLanguageChanged();
  EXPECT_EQ(s->GetTitle(), u"Loading Resources");
}

TEST_F(LoadingScreenTest, ItShowsAndHidesAtOnce) {
  RGUILoadingScreen* s = Make(RGUILoadingScreen::kPanelMode);
  EXPECT_TRUE(s->IsShown());
  s->SetVisible(false);
  EXPECT_FALSE(s->IsShown());
  s->SetVisible(true);
  EXPECT_TRUE(s->IsShown());
}

TEST_F(LoadingScreenTest, PointerInputStopsAtTheScreenAndKeysPassToTheViews) {
  RGUILoadingScreen* s = Make(RGUILoadingScreen::kStartUpMode);
  auto* view = new PressRecorder();
  view->SetSize(800, 600);
  root->AddChild(view);
  // The application's routing: the loading screen first while it is up.
  std::vector<uint32_t> reachedViews;
  // The handler refers to locals of this test, so events may be pushed only while its body runs.
  app.onEvent = [&](const RInputEvent& event) {
    if (s->bVisible && s->HandleInput(::GetScreenRect(), 1.0f, &event, true)) return;
    // Recorded before the views get the event, so the table checks the routing itself and not
    // whether a view reacts.
    reachedViews.push_back(event.uMessage);
    root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
  };
  const struct {
    uint32_t message;
    float x, y;
    bool reachesViews;
  } cases[] = {
      {513, 10, 10, false},    // outside the box
      {514, 10, 10, false},
      {513, 400, 300, false},  // inside it
      {512, 420, 310, false},
      {514, 420, 310, false},
      {516, 400, 300, false},
      {256, 0, 0, true},       // keys
      {257, 0, 0, true},
      {258, 0, 0, true},
  };
  for (const auto& c : cases) {
    reachedViews.clear();
    Push(c.message, c.x, c.y);
    EXPECT_EQ(!reachedViews.empty(), c.reachesViews) << c.message << " at " << c.x << "," << c.y;
  }
  EXPECT_EQ(view->presses, 0);
  // Once the screen is hidden a click reaches the view again.
  s->SetVisible(false);
  Press(400, 300);
  Release(400, 300);
  EXPECT_EQ(view->presses, 1);
}

TEST_F(LoadingScreenTest, ThePanelLooksSliderFollowsTheProgressAndItsKnobSweeps) {
  RGUILoadingScreen* s = Make(RGUILoadingScreen::kPanelMode);
  RGUISliderH* slider = s->pSlider;
  ASSERT_NE(slider, nullptr);
  EXPECT_FALSE(slider->bShowKnob);
  s->SetProgress(30);
  EXPECT_EQ(slider->fVal, 30);
  EXPECT_EQ(slider->fMax, 100);

  s->SetAnimating(true);
  s->InvalidateAll(false);
  s->Tick();
  const float left = slider->iRelativeX + slider->fTrackStart;
  const float d = slider->iHeight / 3;
  // The knob's position is its left edge, so the right limit leaves room for its width d as well
  // as the track's margin.
  const float right = slider->iRelativeX + slider->iWidth - (d + slider->fTrackStart);
  ASSERT_GT(right, left);
  // Right to the end, back to the start, and right again.
  int turns = 0;
  bool forward = s->bKnobForward;
  float lowest = s->fKnobX;
  float highest = s->fKnobX;
  // Enough frames for one sweep there and back at 3 units a tick, plus ten spare. A span of 300
  // gives 210 frames: 100 to the right, 100 back and 10 into the next sweep.
  const int frames = int(2 * (right - left) / 3) + 10;
  for (int i = 0; i < frames; ++i) {
    s->Tick();
    lowest = std::min(lowest, s->fKnobX);
    highest = std::max(highest, s->fKnobX);
    if (s->bKnobForward != forward) {
      ++turns;
      forward = s->bKnobForward;
    }
    EXPECT_EQ(s->pKnob->iWidth, d);
  }
  EXPECT_EQ(turns, 2);
  // Both extremes must equal the limits, so the knob reaches each end and never overshoots it,
  // even when the span is no multiple of the step.
  EXPECT_FLOAT_EQ(lowest, left);
  EXPECT_FLOAT_EQ(highest, right);
}

TEST_F(LoadingScreenTest, TheFactoryBuildsThePanelLookAndClonesKeepTheProgress) {
  std::unique_ptr<RGUIControl> made(CreateControlByType(45, true));
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->IsLoadingScreen());
  auto* s = static_cast<RGUILoadingScreen*>(made.get());
  EXPECT_EQ(s->iMode, RGUILoadingScreen::kPanelMode);
  s->SetProgress(42);
  std::unique_ptr<RGUIControl> copy(RGUIControl::Clone(s));
  ASSERT_NE(copy, nullptr);
  auto* clone = static_cast<RGUILoadingScreen*>(copy.get());
  EXPECT_EQ(clone->GetProgress(), 42);
  // The slider is a control of its own, so the clone's slider has to carry the value too.
  EXPECT_EQ(clone->pSlider->fVal, 42);
}

}  // namespace
