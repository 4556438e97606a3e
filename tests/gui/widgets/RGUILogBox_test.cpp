// The log box and its slide-in driven as a user and an owner do: lines
// added, trimmed, capped and removed; the view following the newest line
// until the user scrolls away and again once the user scrolls back; the
// slide-in shown, docked, closed by Escape and its button, cleared, cloned.
#include "gui/widgets/RGUILogBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIListView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/widgets/RGUILogBoxSlideIn.h"

namespace {

// Input is pushed as events, dispatched through the application, and judged by the rows, the
// scroll bar and the dock it leaves behind. The first fixture puts a log box under the root and
// steps it with Frame, which delivers queued messages, advances the clock and ticks the box, in
// that order. The second keeps its slide-in outside the root, so it hands events to it directly
// and deletes it itself. The scrolling tests watch bAutoScroll, which user scrolling changes and
// programmatic scrolling leaves alone, and let frames pass before they read a position.
constexpr uint32_t kWheel = 522;
constexpr uint32_t kEscape = 9999;

// Copies the rows' texts, so a result stays valid after the log changes. A row without text counts
// as an empty string, which lets empty lines be compared like others.
std::vector<std::u16string> LinesOf(const RGUILogBox& box) {
  std::vector<std::u16string> lines;
  for (uint32_t i = 0; i < box.GetLineCount(); ++i) {
    const char16_t* t = box.GetList()->GetItem(i)->GetText();
    lines.emplace_back(t ? t : u"");
  }
  return lines;
}

class RGUILogBoxTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    box = static_cast<RGUILogBox*>(CreateControlByType(RGUILogBox::kType, true));
    ASSERT_NE(box, nullptr);
    // The box covers x 100 to 500 and y 100 to 300; the fixed pointer positions in the tests below
    // rely on this.
    box->SetPosition(100, 100);
    box->SetSize(400, 200);
    root->AddChild(box);
  }
  void TearDown() override {
    // Deletes in rounds, as one round may leave more controls queued. The limit of four keeps a
    // queue that refills from hanging the teardown.
    for (int step = 0; step < 4 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
    WidgetTest::TearDown();
  }
  // One frame: input already dispatched, then queued messages, the tick.
  void Frame() {
    // Messages go first, so that a command caused by the input has taken effect before the box is
    // ticked.
    RInput::DeliverQueuedMessages();
    AdvanceClock(16);
    box->Tick();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Sends one wheel event of the given number of notches; positive turns up towards older lines,
  // negative down towards the newest.
  void Wheel(float x, float y, int notches) {
    RInputEvent event;
    event.uMessage = kWheel;
    event.fX = event.fRawX = x;
    event.fY = event.fRawY = y;
    event.bHasPosition = true;
    // The signed distance goes into the upper 16 bits. The casts through 16 bits keep its sign
    // within them: -3 notches are -360, or 0xFE98, and give 0xFE980000.
    event.uParam = static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(120 * notches)))
                   << 16;
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }
  RGUIScrollBarV* Bar() const { return box->GetList()->GetVBar(); }
  bool NewestInView() const {
    RGUIListView* list = box->GetList();
    return list->GetLastVisible() == list->GetItemCount() - 1;
  }
  // Numbering starts at 0 on each call, so a second call with the same prefix repeats the texts.
  void AddLines(int n, const std::u16string& prefix = u"line ") {
    for (int i = 0; i < n; ++i) box->AddLine(prefix + RStringUtils::Int64ToString(i));
  }
  RGUILogBox* box = nullptr;
};

TEST_F(RGUILogBoxTest, BuiltWithItsListHeldButNotAChild) {
  RGUIListView* list = box->GetList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(box->ctControlType, 18);
  EXPECT_TRUE(box->bAutoScroll);
  EXPECT_EQ(box->GetChildCount(), 0);
  // The list names the box as its parent although the box counts no children, so code that walks
  // the children does not meet it.
  EXPECT_EQ(list->parent, box);
  EXPECT_FALSE(list->bAnimateMoves);
  EXPECT_EQ(box->GetMaxLines(), 2000u);
  EXPECT_EQ(list->GetItemMargins(), (RRectF{1, 0, 1, 0}));
  EXPECT_EQ(list->iSelectCommand, 101);
  EXPECT_EQ(list->iScrollCommand, 100);
  EXPECT_EQ(box->GetVerticalScrollBar(), list->GetVBar());
  // The list's own notifications are the box's; others are not.
  EXPECT_TRUE(box->OnCommand(100, list, nullptr, nullptr));
  EXPECT_TRUE(box->OnCommand(101, list, nullptr, nullptr));
  // The sender alone is not enough: the list is the sender here too, and an unknown command is
  // still refused.
  EXPECT_FALSE(box->OnCommand(102, list, nullptr, nullptr));
}

TEST_F(RGUILogBoxTest, TextIsTrimmedAndSplitIntoLines) {
  struct Case {
    const char16_t* text;
    std::vector<std::u16string> lines;
  };
  // The ends are trimmed before the split, so the closing newline of "a\r\nb\n" makes no third
  // line, while the blank line inside "a\n\nb" stays. Text of white space alone adds nothing, not
  // even an empty line.
  const Case cases[] = {
      {u"a\r\nb\n", {u"a", u"b"}},
      {u"  one line\t", {u"one line"}},
      {u"a\n\nb", {u"a", u"", u"b"}},
      {u"\r\n \t\n", {}},
      {u"", {}},
      {nullptr, {}},
  };
  for (const Case& c : cases) {
    box->Clear();
    box->AddText(c.text);
    // A null text has no UTF-8 form, so the message names it separately.
    EXPECT_EQ(LinesOf(*box), c.lines) << (c.text ? RStringUtils::ToUTF8(c.text) : "null");
  }
  // The string form gives the same.
  box->Clear();
  box->AddText(std::u16string(u"x\r\ny"));
  EXPECT_EQ(LinesOf(*box), (std::vector<std::u16string>{u"x", u"y"}));
}

TEST_F(RGUILogBoxTest, TheLimitDropsTheOldestLineSoAtMost1999Stay) {
  AddLines(1999);
  EXPECT_EQ(box->GetLineCount(), 1999u);
  EXPECT_EQ(LinesOf(*box).front(), u"line 0");
  // The 2000th line drops the first.
  box->AddLine(u"newest");
  EXPECT_EQ(box->GetLineCount(), 1999u);
  const std::vector<std::u16string> lines = LinesOf(*box);
  EXPECT_EQ(lines.front(), u"line 1");
  EXPECT_EQ(lines.back(), u"newest");
  // And so every further one.
  box->AddText(u"more\nand more");
  EXPECT_EQ(box->GetLineCount(), 1999u);
  EXPECT_EQ(LinesOf(*box).front(), u"line 3");
  // A lower limit holds the same way.
  box->SetMaxLines(3);
  box->Clear();
  AddLines(5);
  EXPECT_EQ(LinesOf(*box), (std::vector<std::u16string>{u"line 3", u"line 4"}));
}

TEST_F(RGUILogBoxTest, RemovalsOutsideTheLogAreRefused) {
  struct Case {
    const char* name;
    int lines;
    int removeAt;  // -1: RemoveLastLine
    bool result;
    std::vector<std::u16string> left;
  };
  const Case cases[] = {
      {"last of an empty log", 0, -1, false, {}},
      {"index 0 of an empty log", 0, 0, false, {}},
      {"index at the count", 3, 3, false, {u"line 0", u"line 1", u"line 2"}},
      {"index far past the count", 3, 1000000, false, {u"line 0", u"line 1", u"line 2"}},
      {"middle line", 3, 1, true, {u"line 0", u"line 2"}},
      {"last line", 3, -1, true, {u"line 0", u"line 1"}},
      {"the only line", 1, -1, true, {}},
  };
  for (const Case& c : cases) {
    box->Clear();
    AddLines(c.lines);
    // The sign is tested before the cast, since -1 as an unsigned index would be 4294967295 and
    // test a different refusal.
    const bool result = c.removeAt < 0 ? box->RemoveLastLine()
                                       : box->RemoveLine(static_cast<uint32_t>(c.removeAt));
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(LinesOf(*box), c.left) << c.name;
  }
}

TEST_F(RGUILogBoxTest, EmptyLinesAndLinesTakeTheLogsTextColour) {
  const RColorRGBA ink(200, 10, 10, 255);
  // Set before the lines are added, so this covers the colour a new row starts with, not the
  // recolouring of rows already there.
  box->SetTextColor(ink);
  RGUIStaticText* line = box->AddLine(u"red");
  RGUIStaticText* empty = box->AddEmptyLine();
  ASSERT_NE(line, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(line->GetTextColor(), ink);
  EXPECT_EQ(empty->GetTextColor(), ink);
  EXPECT_EQ(box->GetLineCount(), 2u);
  EXPECT_FALSE(empty->HasText());
}

TEST_F(RGUILogBoxTest, TheViewFollowsTheNewestLineUntilTheUserScrollsAway) {
  AddLines(60);
  Frames(3);
  // The rows must overflow the box, or there would be no end to leave and the checks below would
  // prove nothing.
  ASSERT_TRUE(Bar()->CanScrollContent());
  EXPECT_TRUE(NewestInView());
  EXPECT_TRUE(box->bAutoScroll);

  // The wheel up, over the log: the view leaves the end and stays put.
  Wheel(300, 200, 3);
  // Forty frames let the scroll movement run out. The position saved next is compared for equality
  // later, so it must be at rest.
  Frames(40);
  EXPECT_FALSE(box->bAutoScroll);
  const float away = Bar()->GetPosition();
  // The end of the range is the total less one page. With a total of 1200 and a page of 200 the
  // end is 1000, and the view must stand below 970.
  EXPECT_LT(away, Bar()->GetTotal() - Bar()->GetPageSize() - 30);
  box->AddLine(u"while away");
  Frames(3);
  // The new line makes the content longer but must not move a view that has left the end.
  EXPECT_EQ(Bar()->GetPosition(), away);
  EXPECT_FALSE(NewestInView());

  // Programmatic scrolls leave the choice alone: a removal scrolls to the top.
  box->RemoveLine(0);
  Frames(3);
  EXPECT_FALSE(box->bAutoScroll);

  // Back to the end with the wheel: new lines are followed again.
  for (int i = 0; i < 40 && !box->bAutoScroll; ++i) {
    // Each turn scrolls three notches down and lets the movement finish. The loop ends once
    // following resumes, and its cap of 40 turns makes a failure end instead of hang.
    Wheel(300, 200, -3);
    Frames(20);
  }
  EXPECT_TRUE(box->bAutoScroll);
  box->AddLine(u"followed");
  Frames(3);
  EXPECT_TRUE(NewestInView());
  EXPECT_EQ(LinesOf(*box).back(), u"followed");
}

TEST_F(RGUILogBoxTest, DraggingTheRowsAlsoStopsAndResumesFollowing) {
  AddLines(60);
  Frames(3);
  // The rows dragged down: the view moves up, away from the end.
  Press(300, 150);
  // The pointer moves in steps of 10 and stops at 290, just inside the box's lower edge at 300.
  for (int y = 160; y <= 290; y += 10) Move(300, float(y));
  Release(300, 290);
  Frames(60);
  EXPECT_FALSE(box->bAutoScroll);
  // Dragged up again past the end.
  Press(300, 290);
  for (int y = 280; y >= 110; y -= 10) Move(300, float(y));
  Release(300, 110);
  Frames(60);
  // One drag of 180 units may not bring the view back to the end, so the drag is repeated, up to
  // ten times, until following resumes.
  for (int i = 0; i < 10 && !box->bAutoScroll; ++i) {
    Press(300, 290);
    for (int y = 280; y >= 110; y -= 10) Move(300, float(y));
    Release(300, 110);
    Frames(60);
  }
  EXPECT_TRUE(box->bAutoScroll);
}

TEST_F(RGUILogBoxTest, DraggingTheBarsThumbStopsAndResumesFollowing) {
  AddLines(60);
  Frames(3);
  RGUIScrollBarV* bar = Bar();
  ASSERT_TRUE(bar->bVisible);
  // Finds the middle of the thumb on screen from its two end pieces, whose positions count from
  // the bar's top. With the bar at 100, the first piece at 150 and the last at 170 with height 10,
  // y is 100 + (150 + 180) / 2 = 265.
  const auto thumb = [bar] {
    const RRectF r = bar->GetScreenRect(true, false);
    const float top = bar->sprThumbStart.GetY();
    const float bottom = bar->sprThumbEnd.GetY() + bar->sprThumbEnd.GetHeight();
    return RPointF{(r.left + r.right) / 2, r.top + (top + bottom) / 2};
  };
  RPointF p = thumb();
  Press(p.x, p.y);
  Move(p.x, p.y - 60);
  Release(p.x, p.y - 60);
  Frames(3);
  EXPECT_FALSE(box->bAutoScroll);
  // The first drag moved the thumb, so its place is worked out again; pressing at the old point
  // could miss it.
  p = thumb();
  Press(p.x, p.y);
  // 400 is twice the box's height, so the drag reaches the end wherever the thumb started, with
  // the pointer well outside the bar.
  Move(p.x, p.y + 400);
  Release(p.x, p.y + 400);
  Frames(3);
  EXPECT_TRUE(box->bAutoScroll);
}

TEST_F(RGUILogBoxTest, RemovalAndClearScrollToTheTopButKeepFollowing) {
  AddLines(60);
  Frames(3);
  // Without this, the position of 0 expected after the removal could simply mean that the view had
  // never moved.
  ASSERT_GT(Bar()->GetPosition(), 0);
  box->RemoveLine(5);
  Frames(3);
  EXPECT_EQ(Bar()->GetPosition(), 0);
  EXPECT_TRUE(box->bAutoScroll);
  box->AddLine(u"after");
  Frames(3);
  // Following was still on after the jump to the top, so one new line brings the view back to the
  // end.
  EXPECT_TRUE(NewestInView());
  box->Clear();
  Frames(3);
  EXPECT_EQ(box->GetLineCount(), 0u);
  EXPECT_EQ(Bar()->GetPosition(), 0);
  EXPECT_TRUE(box->bAutoScroll);
}

TEST_F(RGUILogBoxTest, ACloneCopiesTheLookAndLinesAndReportsToItself) {
  box->SetTextHeight(25);
  box->SetBackgroundColor(RColorRGBA(1, 2, 3, 255));
  AddLines(3);
  auto* clone = static_cast<RGUILogBox*>(RGUIControl::Clone(box));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetTextHeight(), 25);
  EXPECT_EQ(clone->GetBackgroundColor(), RColorRGBA(1, 2, 3, 255));
  EXPECT_EQ(LinesOf(*clone), LinesOf(*box));
  EXPECT_EQ(clone->GetList()->parent, clone);
  // The copied list must report to the clone; if it kept the source as receiver, scrolling the
  // clone would switch following in the source.
  EXPECT_EQ(clone->GetList()->commandReceiver, clone);
  // The clone was never added to a parent, so the test has to queue it for deletion; the fixture's
  // teardown empties the queue.
  clone->DeleteLater();
}

// ---------------------------------------------------------------------------
// The slide-in.

class RGUILogBoxSlideInTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    slideIn = static_cast<RGUILogBoxSlideIn*>(CreateControlByType(RGUILogBoxSlideIn::kType, true));
    ASSERT_NE(slideIn, nullptr);
    // The shell offers docked slide-ins their input as top-level controls.
    app.onEvent = [this](const RInputEvent& event) {
      // Keeps the answer for the latest event only, so after a click it tells about the release
      // and not the press.
      consumed = slideIn->HandleInput(::GetScreenRect(), 1.0f, &event, false);
    };
  }
  void TearDown() override {
    // The slide-in is not under the root, so it is queued here, before the loop that empties the
    // deletion queue.
    slideIn->DeleteLater();
    for (int step = 0; step < 4 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
    WidgetTest::TearDown();
  }
  // Shows and lets it arrive at its dock.
  void ShowAndSettle(bool clearOnHide) {
    slideIn->ShowSlideIn(clearOnHide);
    // Jumps to the target instead of playing the slide, so that the tick and update that follow
    // see it already in place.
    slideIn->SetPosition(slideIn->GetTargetX(), slideIn->GetTargetY());
    slideIn->Tick();
    slideIn->Update();
  }
  void Escape() {
    RInputEvent event;
    event.uMessage = kEscape;
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }
  // A click in the middle of a button, as the user makes it.
  void Click(RGUIButton* button) {
    const RRectF r = button->GetScreenRect(true, false);
    const float x = (r.left + r.right) / 2;
    const float y = (r.top + r.bottom) / 2;
    Press(x, y);
    Release(x, y);
    // The button's command arrives as a queued message, so without this the click would have had
    // no effect when the test looks.
    RInput::DeliverQueuedMessages();
  }
  RGUILogBoxSlideIn* slideIn = nullptr;
  bool consumed = false;
};

TEST_F(RGUILogBoxSlideInTest, BuiltHiddenWithALogAndTwoRoundButtons) {
  EXPECT_EQ(slideIn->ctControlType, 85);
  EXPECT_FALSE(slideIn->IsSlideInShown());
  ASSERT_EQ(slideIn->GetChildCount(), 3);
  EXPECT_EQ(slideIn->GetChild(0), slideIn->GetLogBox());
  EXPECT_EQ(slideIn->GetChild(1), slideIn->GetCloseButton());
  EXPECT_EQ(slideIn->GetChild(2), slideIn->GetClearButton());
  EXPECT_EQ(slideIn->GetCloseButton()->sCurrentResource, u"GUI/Buttons/Round");
  EXPECT_EQ(slideIn->GetCloseButton()->GetIconName(), u"Icons/Simple/64x64/ThinX");
  EXPECT_EQ(slideIn->GetClearButton()->GetIconName(), u"Icons/Simple/64x64/Fill");
  EXPECT_EQ(slideIn->GetBackgroundColor(), RColorRGBA(255, 255, 255, 255));
  // Dark lines on that white ground, whatever the skin.
  EXPECT_EQ(slideIn->GetTextColor(), RColorRGBA(20, 20, 20, 255));
  EXPECT_EQ(slideIn->GetClearButton()->GetIconColor(), RColorRGBA(255, 255, 255, 255));
  EXPECT_FLOAT_EQ(slideIn->GetTextHeight(), DpiScaleY(20));
  EXPECT_FLOAT_EQ(slideIn->GetCloseButton()->iIconLimitW, DpiScaleX(20));
  // Hidden: neither input nor commands are taken, and nothing docks.
  Escape();
  EXPECT_FALSE(consumed);
  EXPECT_FALSE(slideIn->OnCommand(RGUILogBoxSlideIn::kClearCommand, nullptr, nullptr, nullptr));
  EXPECT_FALSE(IsSlideIn(slideIn));
  // An update must not dock a slide-in that was never shown.
  slideIn->Update();
  EXPECT_FALSE(IsSlideIn(slideIn));
}

TEST_F(RGUILogBoxSlideInTest, ShownItDocksAtTheBottomAcrossTheScreen) {
  // The height follows the DPI at two units for each: 300 gives 600, the full screen height and so
  // a target of 0, while 150 gives 300 and a target of 600 - 300 = 300.
  SetDpi(300, 300);
  slideIn->ShowSlideIn(false);
  EXPECT_TRUE(slideIn->IsSlideInShown());
  EXPECT_EQ(GetSlideInSide(slideIn), kSlideInBottom);
  EXPECT_FLOAT_EQ(slideIn->iWidth, 800);
  EXPECT_FLOAT_EQ(slideIn->iHeight, 600);
  EXPECT_FLOAT_EQ(slideIn->GetTargetY(), 0);
  SetDpi(150, 150);
  ShowAndSettle(false);
  EXPECT_FLOAT_EQ(slideIn->iHeight, 300);
  EXPECT_FLOAT_EQ(slideIn->iRelativeY, 300);
  // The log fills it; the buttons stand over its top-right corner.
  EXPECT_EQ(slideIn->GetLogBox()->GetTargetRect(), (RRectF{0, 0, 300, 800}));
  // Rectangles are top, left, bottom, right: a 50 by 50 button at the right edge, with the clear
  // button directly below it.
  EXPECT_EQ(slideIn->GetCloseButton()->GetTargetRect(), (RRectF{0, 750, 50, 800}));
  EXPECT_EQ(slideIn->GetClearButton()->GetTargetRect(), (RRectF{50, 750, 100, 800}));
  // A new screen width docks it again at that width.
  SetScreenRect({0, 0, 500, 640});
  GetSavedScreenRect(true);
  // The layout has to be marked invalid for the tick to take up the new screen size. The height
  // stays 300, so the target becomes 500 - 300 = 200.
  slideIn->InvalidateAll(false);
  slideIn->Tick();
  EXPECT_FLOAT_EQ(slideIn->iWidth, 640);
  EXPECT_FLOAT_EQ(slideIn->iHeight, 300);
  EXPECT_FLOAT_EQ(slideIn->GetTargetY(), 200);
  EXPECT_EQ(slideIn->GetCloseButton()->GetTargetRect(), (RRectF{0, 590, 50, 640}));
}

TEST_F(RGUILogBoxSlideInTest, EscapeAndTheButtonsHideAndClearAsAsked) {
  enum Action { kEscapeKey, kCloseButton, kClearButton };
  struct Case {
    const char* name;
    bool clearOnHide;
    Action action;
    bool shownAfter;
    uint32_t linesAfter;
  };
  const Case cases[] = {
      {"escape, lines kept", false, kEscapeKey, false, 2},
      {"escape, cleared on hide", true, kEscapeKey, false, 0},
      {"close, lines kept", false, kCloseButton, false, 2},
      {"close, cleared on hide", true, kCloseButton, false, 0},
      {"clear, stays shown", false, kClearButton, true, 0},
  };
  for (const Case& c : cases) {
    // The cases share one slide-in, and some leave their lines in it, so each starts from an empty
    // log.
    slideIn->Clear();
    slideIn->AddText(u"first\nsecond");
    ShowAndSettle(c.clearOnHide);
    consumed = false;
    switch (c.action) {
      case kEscapeKey: Escape(); break;
      case kCloseButton: Click(slideIn->GetCloseButton()); break;
      case kClearButton: Click(slideIn->GetClearButton()); break;
    }
    if (c.action == kEscapeKey) {
      EXPECT_TRUE(consumed) << c.name;
    }
    EXPECT_EQ(slideIn->IsSlideInShown(), c.shownAfter) << c.name;
    EXPECT_EQ(slideIn->bVisible, c.shownAfter) << c.name;
    EXPECT_EQ(slideIn->GetLineCount(), c.linesAfter) << c.name;
    // Escape once hidden passes by.
    if (!c.shownAfter) {
      // Set to true first, so that false can only come from the slide-in having been offered the
      // key and declined it.
      consumed = true;
      Escape();
      EXPECT_FALSE(consumed) << c.name;
    }
  }
}

TEST_F(RGUILogBoxSlideInTest, ShowingAgainTakesTheNewerClearChoice) {
  slideIn->AddLine(u"kept?");
  ShowAndSettle(true);
  ShowAndSettle(false);
  // Showing it while it is already docked must not enter it a second time.
  EXPECT_EQ(GetDockedSlideIns().size(), 1u);
  slideIn->HideSlideIn();
  // The hide goes by the latest show: the first asked for clearing, the second did not, so the
  // line stays.
  EXPECT_EQ(slideIn->GetLineCount(), 1u);
  // A second hide changes nothing.
  slideIn->HideSlideIn();
  EXPECT_FALSE(slideIn->IsSlideInShown());
  // Lines written while hidden wait for the next show.
  slideIn->AddLine(u"while hidden");
  ShowAndSettle(true);
  // The clear choice acts on hiding and not on showing, so the kept line and the one written while
  // hidden are both there.
  EXPECT_EQ(slideIn->GetLineCount(), 2u);
  EXPECT_TRUE(slideIn->bVisible);
}

TEST_F(RGUILogBoxSlideInTest, ACloneHasTheLookButNoLinesAndIsNotShown) {
  slideIn->SetTextHeight(33);
  slideIn->GetCloseButton()->SetColor(RColorRGBA(9, 8, 7, 255));
  slideIn->AddText(u"a\nb\nc");
  // The source is shown and holds lines, so the clone's hidden state and empty log cannot just be
  // copied from it.
  ShowAndSettle(true);
  auto* clone = static_cast<RGUILogBoxSlideIn*>(RGUIControl::Clone(slideIn));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetLineCount(), 0u);
  EXPECT_FALSE(clone->IsSlideInShown());
  EXPECT_FLOAT_EQ(clone->GetTextHeight(), 33);
  EXPECT_EQ(clone->GetCloseButton()->GetColor(), RColorRGBA(9, 8, 7, 255));
  // Its parts talk to the clone, not to the source.
  EXPECT_EQ(clone->GetCloseButton()->commandReceiver, clone);
  EXPECT_EQ(clone->GetClearButton()->commandReceiver, clone);
  EXPECT_EQ(clone->GetLogBox()->GetList()->commandReceiver, clone->GetLogBox());
  EXPECT_EQ(slideIn->GetLineCount(), 3u);
  clone->DeleteLater();
}

}  // namespace
