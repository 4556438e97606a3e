// The action bar on the injected clock: sliding in and out, its time, its
// size and place in the free screen area, dismissing by Escape and by a
// press outside, its buttons, several bars, the queued messages of other
// threads, and cloning.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RGuiHooks.h"
#include "gui/widgets/OverlayTestSupport.h"
#include "render/RTextLayoutMeasure.h"
#include "text/RGUIEditTextMultiline.h"

namespace {

// Gathers the live bars by their control type number, 33, in top-layer order, so the newest comes
// last. A bar still waiting in the top-layer queue is not found until a frame, or
// ProcessTopLayerQueue, has put it on the layer.
std::vector<RGUIActionBar*> BarsOnTop() {
  std::vector<RGUIActionBar*> bars;
  for (RGUIControl* c : GetTopLayerOrder()) {
    if (IsControlAlive(c, 33)) bars.push_back(static_cast<RGUIActionBar*>(c));
  }
  return bars;
}

// Reduces the recorded commands to their ids in the order of arrival, so one comparison checks
// which came, how many and in what order.
std::vector<int> Ids(const std::vector<RecordedCommand>& commands) {
  std::vector<int> ids;
  for (const RecordedCommand& c : commands) ids.push_back(c.id);
  return ids;
}

class ActionBarTest : public OverlayTest {
 protected:
  // The newest bar after it has slid in.
  RGUIActionBar* SlidIn() {
    // The first frame both takes the bar from the queue and ticks it once, so eight frames give 8
    // * 7 = 56 units, the full slide.
    Frames(8);
    const std::vector<RGUIActionBar*> bars = BarsOnTop();
    EXPECT_FALSE(bars.empty());
    return bars.empty() ? nullptr : bars.back();
  }
  // The width a bar wants for its text alone: the measured text plus 20. It isn't limited to the
  // free area, so it can exceed the width the bar really gets.
  static float MessageWidth(RGUIActionBar* bar) {
    return MeasureTextWidth(bar->pMessage->GetText(), bar->pMessage->GetTextFormat()) + 20;
  }
};

TEST_F(ActionBarTest, SlidesInStaysFiveSecondsWhateverIsAskedAndSlidesOut) {
  // Asks for 100 ms on purpose; the bar is expected to raise that to 5000.
  ShowActionBarMessage(u"Map saved", 0, 100);
  Frame();
  RGUIActionBar* bar = BarsOnTop().at(0);
  EXPECT_EQ(bar->uDuration, 5000u);
  // Seven units a tick: in after eight (56 at scale 1).
  const int64_t start = bar->tStart;
  // Starts at 2 because the frame above was already the first tick: 14 after the second, 56 after
  // the eighth. One further frame must leave the offset at 56.
  for (int tick = 2; tick <= 8; ++tick) {
    Frame();
    EXPECT_FLOAT_EQ(bar->fSlideOffset, 7.0f * tick) << tick;
  }
  Frame();
  EXPECT_FLOAT_EQ(bar->fSlideOffset, 56);
  // As wide as its text plus 20, 55 high, centred at the bottom.
  EXPECT_FLOAT_EQ(bar->iWidth, MessageWidth(bar));
  EXPECT_FLOAT_EQ(bar->iHeight, 55);
  EXPECT_FLOAT_EQ(bar->iRelativeX, (800 - bar->iWidth) / 2);
  EXPECT_FLOAT_EQ(bar->iRelativeY, 600 - 56);

  // Exactly 5000 ms is not yet past it.
  RAppClock::SetFrameTime(start + 5000);
  // A frame of 0 ms ticks the bar without moving the clock, so it sees an age of exactly 5000. The
  // 1 ms frame after it makes 5001, and the bar closes.
  Frame(0);
  EXPECT_TRUE(bar->bShown);
  Frame(1);
  EXPECT_FALSE(bar->bShown);
  // Closing only starts the slide out; the control must live on until it has left the screen and
  // been drawn once more.
  EXPECT_TRUE(IsControlAlive(bar));
  // Out by seven units a tick, then invisible and reset.
  for (int tick = 1; tick <= 8; ++tick) {
    // Ticked directly, so neither the clock nor the queue moves. The tick that closed the bar left
    // the offset at 56, hence 49 after the first tick here and 0 after the eighth.
    bar->Tick();
    EXPECT_FLOAT_EQ(bar->fSlideOffset, std::max(0.0f, 56.0f - 7 * tick)) << tick;
  }
  bar->Tick();
  EXPECT_FALSE(bar->bVisible);
  EXPECT_FALSE(bar->HasText());
  // Its next drawing lets it go.
  RRectF screen = ::GetScreenRect();
  // Drawing the finished bar only queues its deletion; DeleteQueuedControls carries it out, so
  // both calls are needed before it is gone.
  bar->Draw(screen, 1.0f);
  DeleteQueuedControls();
  EXPECT_FALSE(IsControlAlive(bar));
}

// Edge 1 is the top. The bar starts one height above the free area and comes down by the slide,
// ending at 0 - 55 + 56 = 1, with only its lower corners rounded.
TEST_F(ActionBarTest, TheTopEdgeSlidesDownFromTheFreeAreasTop) {
  ShowActionBarMessage(u"From above", 1);
  RGUIActionBar* bar = SlidIn();
  Frame();
  EXPECT_FLOAT_EQ(bar->iRelativeY, 0 - 55 + 56);
  EXPECT_EQ(bar->shpBackground.uCornerBitToRound,
            RGUIShape::kCornerBottomLeft | RGUIShape::kCornerBottomRight);
}

TEST_F(ActionBarTest, TheBarStandsOnTheFreeAreaAboveADockedSlideIn) {
  auto* panel = new TestControl();
  root->AddChild(panel);
  panel->ShowSlideInFromBottom(100, false, true);
  const RRectF free = ComputeFreeScreenRect();
  // Checks the premise first: the panel takes 100 of the 600 units, so the bar's top must come to
  // 500 - 56 = 444.
  ASSERT_FLOAT_EQ(free.bottom, 500);
  ShowActionBarMessage(u"Above the panel", 0);
  RGUIActionBar* bar = SlidIn();
  Frame();
  EXPECT_FLOAT_EQ(bar->iRelativeY, 500 - 56);
  UndockSlideIn(panel);
}

TEST_F(ActionBarTest, AMessageWiderThanTheFreeAreaGivesABarExactlyThatWide) {
  std::u16string text;
  // Twenty repeats of 22 characters make 440, enough for the wanted width to pass the 800 units of
  // the screen.
  for (int i = 0; i < 20; ++i) text += u"a rather long message ";
  ShowActionBarMessage(text, 0);
  RGUIActionBar* bar = SlidIn();
  EXPECT_GT(MessageWidth(bar), 800);
  EXPECT_FLOAT_EQ(bar->iWidth, 800);
  EXPECT_FLOAT_EQ(bar->iRelativeX, 0);
  EXPECT_FLOAT_EQ(bar->pMessage->iWidth, 800);
}

// Each case shows a fresh bar with dismiss command 77, sends one input and checks three things:
// whether the bar closes, what is posted and whether the press goes on to the control below. An
// outside press that dismisses the bar is not swallowed, so it still counts below.
TEST_F(ActionBarTest, DismissingByEscapeAndByAPressOutside) {
  auto* under = new PressRecorder();
  // Covers the whole screen, so it counts any press the top layer lets through.
  under->SetSize(800, 600);
  root->AddChild(under);
  struct Case {
    const char* name;
    bool dismissable;
    bool alert;
    uint32_t message;  // 9999 Escape, 513 a press
    float x, y;
    bool hides;
    std::vector<int> posted;
    int pressesBelow;
  };
  const Case cases[] = {
      {"Escape", true, false, 9999, 0, 0, true, {77}, 0},
      {"Escape, not dismissable", false, false, 9999, 0, 0, false, {}, 0},
      {"press outside", true, false, 513, 20, 20, true, {77}, 1},
      {"press outside, not dismissable", false, false, 513, 20, 20, false, {}, 1},
      {"press outside while an alert is shown", true, true, 513, 20, 20, false, {}, 0},
      {"press on the bar's text", true, false, 513, 400, 580, false, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    receiver->received.clear();
    under->presses = 0;
    ShowActionBarMessageWithOptions(u"Node deleted", 0, receiver, c.dismissable, 77, false, 0);
    RGUIActionBar* bar = SlidIn();
    if (c.alert) {
      // Shown after the bar, the alert stands in front once the frame has applied the queue. It
      // gets the press first and keeps it, so neither the bar nor the control below reacts.
      ShowAlertMessage(u"Something else");
      Frame();
    }
    if (c.message == 9999) {
      Key(9999);
    } else {
      Press(c.x, c.y);
      Release(c.x, c.y);
    }
    // Commands are posted, not delivered at once; without this dispatch the receiver would still
    // be empty after a press.
    RInput::DispatchPending(&app);
    EXPECT_EQ(bar->bShown, !c.hides);
    EXPECT_EQ(Ids(receiver->received), c.posted);
    EXPECT_EQ(under->presses, c.pressesBelow);
    // The bar must be gone before the next case, or it would stay on the top layer and take part
    // in that case's input.
    LetOverlaysGo();
    DeleteQueuedControls();
  }
}

TEST_F(ActionBarTest, AButtonPostsItsCommandAndLeavesTheBarUp) {
  ShowActionBarWithButton(u"Node deleted", u"Undo", 41, receiver, 0, true, 0, false, 0);
  RGUIActionBar* bar = SlidIn();
  // Duration 0: no time-out.
  AdvanceClock(60000);
  // The time-out is looked at in a tick, so moving the clock alone would prove nothing.
  Frame();
  ASSERT_TRUE(bar->bShown);
  RGUIButton* undo = bar->pButtons[0];
  // The button stands at the right end, the text left of it.
  const float B1 = undo->iWidth;
  EXPECT_FLOAT_EQ(undo->iRelativeX, bar->iWidth - B1);
  EXPECT_FLOAT_EQ(bar->pMessage->iRelativeX, 0);
  EXPECT_FLOAT_EQ(bar->iWidth, MessageWidth(bar) + B1);
  const RPointF p = CentreOf(bar, undo);
  Click(p.x, p.y);
  RInput::DispatchPending(&app);
  EXPECT_EQ(Ids(receiver->received), std::vector<int>{41});
  EXPECT_TRUE(bar->bShown);
}

// With the first button on the right the order is text, second, first; with it on the left it is
// first, text, second. The bar's width is the same sum either way.
TEST_F(ActionBarTest, ButtonsStandAtTheEndsWithASeparator) {
  struct Case {
    const char* name;
    bool firstLeft;
  };
  for (const Case& c : {Case{"first button right", false}, Case{"first button left", true}}) {
    SCOPED_TRACE(c.name);
    ShowActionBarWithTwoButtons(u"Keep the change?", u"Keep", 1, u"Undo", 2, receiver, 0, true, 0,
                                c.firstLeft, 0);
    RGUIActionBar* bar = SlidIn();
    const RGUIButton* first = bar->pButtons[0];
    const RGUIButton* second = bar->pButtons[1];
    const float W = bar->iWidth;
    EXPECT_FLOAT_EQ(W, MessageWidth(bar) + first->iWidth + second->iWidth);
    // The unused third button has no text and no width, so it adds nothing to the sum above.
    EXPECT_FALSE(bar->pButtons[2]->HasText());
    EXPECT_FLOAT_EQ(bar->pButtons[2]->iWidth, 0);
    const auto& separator = bar->pathSeparators[0].GetPoints();
    ASSERT_EQ(separator.size(), 2u);
    if (c.firstLeft) {
      EXPECT_FLOAT_EQ(first->iRelativeX, 0);
      EXPECT_FLOAT_EQ(bar->pMessage->iRelativeX, first->iWidth);
      EXPECT_FLOAT_EQ(second->iRelativeX, W - second->iWidth);
    } else {
      EXPECT_FLOAT_EQ(first->iRelativeX, W - first->iWidth);
      EXPECT_FLOAT_EQ(second->iRelativeX, W - first->iWidth - second->iWidth);
      // The grey line between the two.
      EXPECT_FLOAT_EQ(separator[0].x, W - first->iWidth);
      EXPECT_EQ(bar->pathSeparators[0].cLineColor, RColorRGBA(170, 170, 170, 255));
    }
    // The line keeps 10 units from both edges of the 55-high bar, so it runs from 10 to 45.
    EXPECT_FLOAT_EQ(separator[0].y, 10);
    EXPECT_FLOAT_EQ(separator[1].y, 45);
    LetOverlaysGo();
    DeleteQueuedControls();
  }
}

TEST_F(ActionBarTest, BarsDoNotStackAndAllCloseTogether) {
  ShowActionBarMessage(u"First", 0);
  Frame();
  ShowActionBarMessage(u"Second", 0);
  // Not yet on the top layer: closing and counting still see it.
  EXPECT_TRUE(IsAnyActionBarShown());
  Frames(8);
  const std::vector<RGUIActionBar*> bars = BarsOnTop();
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(std::u16string(bars[1]->pMessage->GetText()), u"Second");
  // Bars on the same edge share one place, the newer covering the older.
  EXPECT_FLOAT_EQ(bars[0]->iRelativeY, bars[1]->iRelativeY);
  // Brought to the front again in their order, over what came after.
  auto* later = new TestControl();
  AddToTopLayer(later);
  ProcessTopLayerQueue();
  EXPECT_EQ(GetTopLayerOrder().back(), later);
  // Only queues the change; the new order can be read after ProcessTopLayerQueue.
  BringActionBarsToFront();
  ProcessTopLayerQueue();
  const std::vector<RGUIControl*> order = GetTopLayerOrder();
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[order.size() - 2], bars[0]);
  EXPECT_EQ(order.back(), bars[1]);
  RemoveFromTopLayer(later);
  later->DeleteLater();

  CloseAllActionBars();
  // The call itself leaves the bars shown; they close in the next frame.
  EXPECT_TRUE(bars[0]->bShown);
  Frame();
  EXPECT_FALSE(bars[0]->bShown);
  EXPECT_FALSE(bars[1]->bShown);
  EXPECT_FALSE(IsAnyActionBarShown());
  // Nothing is posted for bars closed this way.
  EXPECT_TRUE(receiver->received.empty());
}

TEST_F(ActionBarTest, QueuedMessagesOfOtherThreadsShowAtTheNextDispatch) {
  std::thread worker([] { RInput::QueueActionBarMessage(u"Downloaded", 1); });
  // Joined before the first check, so the message is surely queued by then. No bar may exist until
  // this thread dispatches.
  worker.join();
  EXPECT_FALSE(IsAnyActionBarShown());
  RInput::DispatchPending(&app);
  ASSERT_TRUE(IsAnyActionBarShown());
  RGUIActionBar* bar = SlidIn();
  EXPECT_EQ(std::u16string(bar->pMessage->GetText()), u"Downloaded");
  EXPECT_EQ(bar->iEdge, 1);
  EXPECT_EQ(bar->uDuration, 5000u);
  ASSERT_NE(RGuiHooks::Get().showActionBarMessage, nullptr);
}

TEST_F(ActionBarTest, TheFactoryMakesAndClonesABar) {
  std::unique_ptr<RGUIControl> made(CreateControlByType(33, false));
  // The factory's bar starts closed and hidden and is never put on the top layer here, so the
  // unique_ptr can own it and its clone.
  ASSERT_NE(made, nullptr);
  auto* bar = dynamic_cast<RGUIActionBar*>(made.get());
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->bShown);
  EXPECT_FALSE(bar->bVisible);
  bar->pMessage->SetText(u"Copied");
  bar->bDismissable = true;
  bar->iDismissCommand = 9;
  std::unique_ptr<RGUIControl> clone(RGUIControl::Clone(bar));
  auto* copy = dynamic_cast<RGUIActionBar*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::u16string(copy->pMessage->GetText()), u"Copied");
  EXPECT_TRUE(copy->bDismissable);
  EXPECT_EQ(copy->iDismissCommand, 9);
}

}  // namespace
