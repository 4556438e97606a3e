// The busy indicator: its label before and after the first layout, progress
// and text posted from a worker thread, the fill, the sweep order in each
// mode, the label left out when it cannot fit, presses never taken; the
// busy screen that nothing shows, and its Close button when shown.
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/widgets/RGUIBusy.h"
#include "gui/widgets/WidgetTestSupport.h"

namespace {

// Exposes the sweep step that Draw runs after drawing the gradients.
class SweepProbe : public RGUIBusy {
 public:
  SweepProbe() : RGUIBusy(true) {}
  using RGUIBusy::AdvanceSweep;
};

class BusyTest : public WidgetTest {
 protected:
  RGUIBusy* AddBusy(float w, float h) {
    auto* busy = new RGUIBusy(true);
    busy->SetSize(w, h);
    busy->SetPosition(100, 100);
    root->AddChild(busy);
    return busy;
  }
};

TEST_F(BusyTest, TheLabelSaysPleaseWaitUntilTheFirstLayoutThenTextAndPercent) {
  RGUIBusy* busy = AddBusy(300, 100);
  EXPECT_EQ(busy->txtLabel.GetText(), u"Please wait...");
  busy->Tick();
  EXPECT_EQ(busy->txtLabel.GetText(), u"");

  root->bNeedsLayout = false;
  std::thread worker([busy] {
    RInput::PostMessageSz(busy, RGUIBusy::kTextCommand, u"Saving ");
    RInput::PostMessageInt(busy, RGUIBusy::kProgressCommand, 45);
  });
  worker.join();
  RInput::DeliverQueuedMessages();
  EXPECT_TRUE(root->bNeedsLayout);  // the owner lays out again too
  busy->Tick();
  EXPECT_EQ(busy->txtLabel.GetText(), u"Saving 45%");
  EXPECT_TRUE(busy->bLabelFits);
}

TEST_F(BusyTest, TheFillCoversTheProgressShareOfTheWidth) {
  const struct {
    int progress;
    float width;
  } cases[] = {{-1, 0}, {0, 0}, {1, 3}, {40, 120}, {100, 300}};
  for (const auto& c : cases) {
    RGUIBusy* busy = AddBusy(300, 100);
    int value = c.progress;
    EXPECT_TRUE(busy->OnCommand(RGUIBusy::kProgressCommand, nullptr, &value, nullptr));
    busy->Tick();
    EXPECT_FLOAT_EQ(busy->sprProgressFill.GetWidth(), c.width) << c.progress;
    root->DeleteChild(busy);
    DeleteQueuedControls();
  }
}

// The order in which the gradients move: one entry per run of steps, F or
// S for the first or second gradient, then the direction of its 3-unit
// steps (> right, < left, v down, ^ up), or | when the moving gradient
// jumps back to start over. The resting gradient that a turn puts where
// the moving one stands is not a move.
std::string SweepOrder(SweepProbe& busy, int steps) {
  const auto dir = [](RPointF a, RPointF b) {
    if (b.x > a.x) return ">";
    if (b.x < a.x) return "<";
    if (b.y > a.y) return "v";
    return "^";
  };
  std::string order;
  std::string last;
  char mover = 0;
  for (int i = 0; i < steps; ++i) {
    const RPointF before[2] = {busy.sprGradientFirst.GetPosition(),
                               busy.sprGradientSecond.GetPosition()};
    busy.AdvanceSweep();
    const RPointF after[2] = {busy.sprGradientFirst.GetPosition(),
                              busy.sprGradientSecond.GetPosition()};
    std::string step;
    for (int g = 0; g < 2 && step.empty(); ++g) {
      if (before[g] == after[g]) continue;
      const char name = g == 0 ? 'F' : 'S';
      const float d = std::abs(after[g].x - before[g].x) + std::abs(after[g].y - before[g].y);
      if (d == 3) {
        step = std::string(1, name) + dir(before[g], after[g]);
        mover = name;
      } else if (name == mover) {
        step = std::string(1, name) + "|";
      }
    }
    if (!step.empty() && step != last) {
      order += (order.empty() ? "" : " ") + step;
      last = step;
    }
  }
  return order;
}

TEST_F(BusyTest, TheGradientsSweepInTheOrderOfEachMode) {
  const struct {
    int orientation;
    int progress;
    const char* order;
  } cases[] = {
      {0, -1, "F> S< F> S<"},                 // to and fro
      {0, 40, "F> F| F> F| F> F| F>"},        // left to right, again and again
      {0, 0, ""},                             // no sweep
      {1, -1, "Fv S^ Fv S^ Fv"},              // down first, then up
      {1, 40, "S^ S| S^ S| S^ S| S^ S| S^"},  // bottom to top, again and again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " progress "
                                    << c.progress);
    auto* busy = new SweepProbe();
    busy->SetSize(120, 90);
    root->AddChild(busy);
    busy->SetOrientation(c.orientation);
    int value = c.progress;
    busy->OnCommand(RGUIBusy::kProgressCommand, nullptr, &value, nullptr);
    busy->Tick();
    // 260 steps of 3 units over a 120 x 90 indicator with 90-unit gradients.
    EXPECT_EQ(SweepOrder(*busy, 260), c.order);
    root->DeleteChild(busy);
    DeleteQueuedControls();
  }
}

TEST_F(BusyTest, AnIndicatorTooSmallForTheLabelShowsNone) {
  const struct {
    float w, h;
    bool fits;
  } cases[] = {{300, 100, true}, {300, 30, false}, {300, 29, false},
               {60, 100, false}, {59, 100, false}, {61, 31, true}};
  for (const auto& c : cases) {
    RGUIBusy* busy = AddBusy(c.w, c.h);
    busy->OnCommand(RGUIBusy::kTextCommand, nullptr, const_cast<char16_t*>(u"Busy"), nullptr);
    busy->Tick();
    EXPECT_EQ(busy->bLabelFits, c.fits) << c.w << " x " << c.h;
    if (busy->bLabelFits) {
      EXPECT_GT(busy->txtLabel.GetTextHeight(), 0);
    }
    root->DeleteChild(busy);
    DeleteQueuedControls();
  }
}

TEST_F(BusyTest, PressesGoThroughTheIndicatorToWhatLiesBelow) {
  auto* below = new PressRecorder();
  below->SetSize(300, 100);
  below->SetPosition(100, 100);
  root->AddChild(below);
  RGUIBusy* busy = AddBusy(300, 100);
  busy->Tick();
  Press(150, 150);
  Release(150, 150);
  EXPECT_FALSE(busy->bPressed);
  EXPECT_EQ(below->presses, 1);
  EXPECT_FALSE(busy->OnCommand(999, nullptr, nullptr, nullptr));
}

TEST_F(BusyTest, TheFactoryBuildsAndClonesTheIndicator) {
  std::unique_ptr<RGUIControl> made(CreateControlByType(73, true));
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->IsBusyIndicator());
  auto* busy = static_cast<RGUIBusy*>(made.get());
  int value = 30;
  busy->OnCommand(RGUIBusy::kProgressCommand, nullptr, &value, nullptr);
  busy->SetOrientation(1);
  std::unique_ptr<RGUIControl> copy(RGUIControl::Clone(busy));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<RGUIBusy*>(copy.get())->iProgress, 30);
  EXPECT_EQ(static_cast<RGUIBusy*>(copy.get())->iOrientation, 1);
}

TEST_F(BusyTest, AFactoryBusyScreenStaysHiddenAndInertOnTheTopLayer) {
  RGUIControl* made = CreateControlByType(82, true);
  ASSERT_NE(made, nullptr);
  auto* screen = static_cast<RGUIBusyScreen*>(made);
  ProcessTopLayerQueue();
  EXPECT_TRUE(IsInTopLayer(screen));
  EXPECT_FALSE(screen->bShown);
  RInputEvent press;
  press.uMessage = 513;
  press.fX = press.fRawX = 400;
  press.fY = press.fRawY = 300;
  press.bHasPosition = true;
  EXPECT_FALSE(screen->HandleInput(::GetScreenRect(), 1, &press, true));
  EXPECT_FALSE(screen->OnCommand(RGUIBusyScreen::kCloseCommand, nullptr, nullptr, nullptr));
  screen->Tick();
  EXPECT_EQ(screen->fLaidOutWidth, 0);
  screen->DeleteLater();
}

TEST_F(BusyTest, AShownBusyScreenCentresItsIndicatorAndClosesOnItsButton) {
  auto* screen = new RGUIBusyScreen(true);
  ProcessTopLayerQueue();
  screen->bShown = true;  // nothing in the program sets it
  screen->Invalidate();
  screen->Tick();
  EXPECT_EQ(screen->iWidth, 800);
  EXPECT_EQ(screen->iHeight, 600);
  EXPECT_EQ(screen->pBusy->iWidth, 200);
  EXPECT_EQ(screen->pBusy->iHeight, 100);
  EXPECT_EQ(screen->pBusy->iRelativeX, 300);
  EXPECT_EQ(screen->pBusy->iRelativeY, 250);
  EXPECT_EQ(screen->pClose->iRelativeY, 350);
  EXPECT_EQ(screen->pClose->iWidth, 202);

  // The Close button, clicked as a user does.
  app.onEvent = [screen](const RInputEvent& event) {
    screen->HandleInput(::GetScreenRect(), 1.0f, &event, true);
  };
  Press(400, 375);
  Release(400, 375);
  RInput::DeliverQueuedMessages();
  EXPECT_FALSE(screen->bShown);
  EXPECT_TRUE(screen->bClosedByUser);
  EXPECT_FALSE(screen->bVisible);
  // Once faded it goes at its next draw.
  screen->SetFade(false);
  RRectF rect = ::GetScreenRect();
  screen->Draw(rect, 1);
  EXPECT_TRUE(IsControlPendingDeletion(screen));
}

}  // namespace
