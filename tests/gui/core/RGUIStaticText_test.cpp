// The one-line label without a display: commands driven through the input
// ring, the overflow rule, highlights, visibility, the text properties and
// both XML forms.
#include "gui/core/RGUIStaticText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RXMLTag.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RTextChangeInfo.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RSpriteTextSingleline.h"

namespace {

// The protected parts the layout decides.
class Label : public RGUIStaticText {
 public:
  explicit Label(bool useDpi = true) : RGUIStaticText(useDpi) {}
  using RGUIStaticText::bOverflow;
  using RGUIStaticText::highlights;
  using RGUIStaticText::sprBackground;
  using RGUIStaticText::sprText;
};

// A receiver that keeps what each command carried.
class Recorder : public RInput {
 public:
  // Holds copies of the values behind the data pointers, so a test can check them after the sender
  // has returned.
  struct Call {
    int id;
    RGUIControl* sender;
    bool withData;
    int value;
    RPointF point;
  };
  // Reads data1 as a 32-bit integer and data2 as two floats, x then y. Null pointers leave the
  // value 0 and the point at the origin, with withData telling a missing data1 from a real 0. The
  // answer returned here becomes the result of the label's HandleInput.
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override {
    Call call{id, sender, data1 != nullptr, 0, {}};
    if (data1) call.value = *static_cast<int32_t*>(data1);
    if (data2) call.point = {static_cast<float*>(data2)[0], static_cast<float*>(data2)[1]};
    calls.push_back(call);
    return answer;
  }
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const Call& c : calls) ids.push_back(c.id);
    return ids;
  }
  std::vector<Call> calls;
  bool answer = true;
};

// A view that hands input to its children and ticks them.
class View : public TestControl {
 public:
  explicit View(int type = 0) : TestControl(type) {}
  // Reports the view as busy, and Tick passes the tick on to the children, so that each Frame
  // reaches the labels.
  bool IsTickIdle() const override { return false; }
  bool Tick() override {
    TestControl::Tick();
    TickChildren();
    return false;
  }
};

// An event takes the real path: Push puts it into the input ring, DispatchPending gives it to app,
// app.onEvent passes it to the view, and the view hands it to the label, which calls its receiver.
// Time comes from the test clock and moves when a test advances it.
class StaticTextTest : public GuiTest {
 protected:
  // Sprites and fonts are enumerated once for the whole suite, since the registries are static and
  // the tests just read them.
  static void SetUpTestSuite() {
    RAnimation::Shutdown();
    RAnimation::EnumerateAnimations(u"");
    RAnimation::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
  }
  static void TearDownTestSuite() { RAnimation::Shutdown(); }

  void SetUp() override {
    GuiTest::SetUp();
    // Several tests compare with skin colours and one switches to Night, so each test starts from
    // Day.
    RGUIColorManager::GetInstance().SetSkin(u"Day");
    SetActiveTouchCount(1);
    view = new View();
    view->SetSize(800, 600);
    app.onEvent = [this](const RInputEvent& event) {
      view->HandleInput(GetScreenRect(), 1.0f, &event, true);
    };
  }
  void TearDown() override {
    // The handler captures this fixture and uses view, so it is removed before the view is given
    // up for deletion.
    app.onEvent = nullptr;
    view->DeleteLater();
    GuiTest::TearDown();
  }

  Label* AddLabel(const char16_t* text, float x, float y, float w, float h,
                  RGUIControl* parentControl = nullptr) {
    // The parent takes the label over, so tests do not delete it. Fading is off so that a change
    // of visibility shows at once; a test that needs fading turns it back on.
    auto* label = new Label();
    label->SetText(text);
    label->SetPosition(x, y);
    label->SetSize(w, h);
    label->SetFade(false);
    (parentControl ? parentControl : view)->AddChild(label);
    return label;
  }

  void Push(uint32_t message, float x, float y) {
    // The stored pointer position is set along with the event, so code that asks for the position
    // sees the same point as code that reads the event.
    SetLastPointerPosition(x, y);
    RInputEvent event;
    event.uMessage = message;
    event.fX = event.fRawX = x;
    event.fY = event.fRawY = y;
    event.bHasPosition = true;
    event.iPointerCount = 1;
    // Stamped with the frame clock, so the time between two events is exactly what the test
    // advanced.
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    // Dispatched at once: when Push returns, the receiver has already recorded its calls.
    RInput::DispatchPending(&app);
  }
  // Moves the clock first and then ticks, so the tick sees the new time. The tick runs a pending
  // layout, which clears bNeedsLayout, and lets a held press mature.
  void Frame(int64_t ms) {
    AdvanceClock(ms);
    view->Tick();
  }

  View* view = nullptr;
};

// ---------------------------------------------------------------------------
// Construction.

TEST_F(StaticTextTest, ConstructionGivesAnEmptyLabelInTheSkinTextColour) {
  // Create hands over ownership of the new control, hence the unique_ptr.
  std::unique_ptr<RGUIControl> made(RGUIStaticText::Create(true));
  auto* label = static_cast<RGUIStaticText*>(made.get());
  EXPECT_EQ(label->ctControlType, 1);
  EXPECT_TRUE(label->IsStaticText());
  EXPECT_TRUE(label->bUseDPI);
  EXPECT_EQ(std::u16string(label->GetFontName()), u"LiberationSans");
  EXPECT_EQ(label->GetTextColor(), SkinText());
  EXPECT_FALSE(label->bManualTextHeight);
  EXPECT_EQ(label->iPressCommand + label->iMoveCommand + label->iReleaseCommand +
                label->iLongPressCommand,
            0);
  EXPECT_EQ(label->pCommandReceiver, nullptr);
  // The label made by Create hides its protected background sprite, so a second one of the test's
  // own class is examined.
  Label probe;
  EXPECT_EQ(probe.sprBackground.GetAnimationPath(), u"GUI/Misc/WhitePixel");
  EXPECT_FALSE(probe.sprBackground.IsVisible());
}

TEST_F(StaticTextTest, TheSameTextAgainChangesNothingAndSchedulesNoLayout) {
  Label* label = AddLabel(u"Name", 0, 0, 200, 40);
  // The first layout clears the flag, so what the flag shows afterwards is due to the SetText
  // calls alone.
  Frame(16);
  ASSERT_FALSE(label->bNeedsLayout);
  EXPECT_FALSE(label->SetText(u"Name"));
  EXPECT_FALSE(label->bNeedsLayout);
  EXPECT_TRUE(label->SetText(u"Other"));
  EXPECT_TRUE(label->bNeedsLayout);
  EXPECT_EQ(std::u16string(label->GetText()), u"Other");
  EXPECT_EQ(label->GetTextLength(), 5);
  // A null text clears the label and counts as a change when there was text before.
  EXPECT_TRUE(label->SetText(nullptr));
  EXPECT_FALSE(label->HasText());
}

// ---------------------------------------------------------------------------
// Commands, driven through the input ring.

struct CommandCase {
  const char* name;
  int parentType;  // -1: the view itself
  bool disabled;
  // Message and point of each event: 513 presses, 512 moves and 514 releases.
  std::vector<std::pair<uint32_t, RPointF>> events;
  // The command ids expected in this order, with 11 for press, 12 for move and 13 for release.
  std::vector<int> ids;
};

TEST_F(StaticTextTest, PressMoveAndReleaseSendTheirCommands) {
  // The label covers x 100 to 300 and y 100 to 140. The first two points lie inside it; the third
  // is outside it but still within the view, so the view does receive that event.
  const RPointF in{150, 120};
  const RPointF in2{160, 122};
  const RPointF out{500, 500};
  const std::vector<CommandCase> cases = {
      {"press and release inside", -1, false, {{513, in}, {514, in}}, {11, 13}},
      {"a move while pressed", -1, false, {{513, in}, {512, in2}, {514, in2}}, {11, 12, 13}},
      {"a move without a press sends nothing", -1, false, {{512, in}, {512, in2}}, {}},
      {"inside a multi-line editor a move sends without a press", 42, false, {{512, in}}, {12}},
      {"another parent type does not", 43, false, {{512, in}}, {}},
      {"a press outside sends nothing", -1, false, {{513, out}, {514, out}}, {}},
      {"a release outside after a press inside", -1, false, {{513, in}, {514, out}}, {11}},
      {"a disabled label sends nothing, though the pointer was over it",
       -1,
       true,
       {{513, in}, {512, in2}, {514, in}},
       {}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new receiver for each case, so ids from one case cannot show up in the next.
    Recorder receiver;
    RGUIControl* holder = view;
    // With a parent type given, the label goes under a control of that type instead of directly
    // under the view. Type 42 is the one that lets a move through without a press, and 43 is the
    // counter-check.
    if (c.parentType >= 0) {
      holder = new TestControl(c.parentType);
      holder->SetSize(800, 600);
      view->AddChild(holder);
    }
    Label* label = AddLabel(u"Label", 100, 100, 200, 40, holder);
    label->iPressCommand = 11;
    label->iMoveCommand = 12;
    label->iReleaseCommand = 13;
    label->pCommandReceiver = &receiver;
    Frame(16);
    if (c.disabled) {
      // The pointer rests on the label when it is disabled.
      Push(512, in.x, in.y);
      // Without this check the disabled case could pass merely because the pointer never entered
      // the label. The move itself sends nothing, as no press came before it.
      ASSERT_TRUE(label->bPointerInside);
      label->SetEnabled(false, false);
    }
    for (const auto& [message, point] : c.events) Push(message, point.x, point.y);
    EXPECT_EQ(receiver.Ids(), c.ids);
    for (const Recorder::Call& call : receiver.calls) {
      EXPECT_EQ(call.sender, label);
      EXPECT_TRUE(call.withData);
      // The data pointer is set for these commands, but the integer behind it is 0.
      EXPECT_EQ(call.value, 0);
    }
    // The label goes before its receiver leaves scope, and before the next case puts another label
    // at the same place.
    view->RemoveAllChildren();
    DeleteQueuedControls();
    // Puts a second between the last event of this case and the first of the next, so the two are
    // not close in time.
    AdvanceClock(1000);
  }
}

TEST_F(StaticTextTest, TheCommandCarriesThePointAndTheReceiversAnswer) {
  Recorder receiver;
  receiver.answer = false;
  Label* label = AddLabel(u"Label", 100, 100, 200, 40);
  label->iPressCommand = 11;
  label->pCommandReceiver = &receiver;
  RInputEvent press;
  press.uMessage = 513;
  press.bHasPosition = true;
  press.fX = 130;
  press.fY = 115;
  const RRectF screen = GetScreenRect();
  // Called directly and not through the ring, because the return value is what matters here: it is
  // the receiver's answer.
  EXPECT_FALSE(label->HandleInput(screen, 1.0f, &press, true));
  ASSERT_EQ(receiver.calls.size(), 1u);
  // The point is in screen coordinates. Relative to the label at (100, 100) it would be (30, 15).
  EXPECT_EQ(receiver.calls[0].point, (RPointF{130, 115}));
  receiver.answer = true;
  EXPECT_TRUE(label->HandleInput(screen, 1.0f, &press, true));
  // No command for the event, or no live receiver: not handled, nothing sent.
  label->iPressCommand = 0;
  EXPECT_FALSE(label->HandleInput(screen, 1.0f, &press, true));
  label->iPressCommand = 11;
  {
    // The receiver dies at the end of this block while the label still holds its address. The
    // label has to notice that and return false without calling it.
    Recorder gone;
    label->pCommandReceiver = &gone;
  }
  EXPECT_FALSE(label->HandleInput(screen, 1.0f, &press, true));
  // The two calls are the earlier presses, one answered false and one true. The attempts after
  // them added none.
  EXPECT_EQ(receiver.calls.size(), 2u);
}

TEST_F(StaticTextTest, AHeldPressSendsTheLongPressCommand) {
  Recorder receiver;
  Label* label = AddLabel(u"Label", 100, 100, 200, 40);
  label->iPressCommand = 11;
  label->iLongPressCommand = 14;
  label->pCommandReceiver = &receiver;
  Frame(16);
  Push(513, 150, 120);
  // The press is 400 ms old here and 600 ms old after the next Frame, so the long press command
  // comes somewhere between the two. The press command was sent at once and is not sent again.
  Frame(400);
  EXPECT_EQ(receiver.Ids(), std::vector<int>{11});
  Frame(200);
  EXPECT_EQ(receiver.Ids(), (std::vector<int>{11, 14}));
  EXPECT_EQ(receiver.calls[1].sender, label);
  // Unlike press, move and release, the long press passes no data, so a receiver must not read
  // data1 unchecked.
  EXPECT_FALSE(receiver.calls[1].withData);
}

// ---------------------------------------------------------------------------
// Layout.

TEST_F(StaticTextTest, TextThatLeavesTheControlByMoreThanThreeUnitsIsClipped) {
  Label* label = AddLabel(u"Overflowing caption", 0, 0, 100, 40);
  // A fixed text height keeps the measured width and height the same in all cases, while the
  // label's size changes around the text.
  label->SetTextHeight(24);
  Frame(16);
  const float tw = label->GetTextWidth(0);
  const float th = label->GetTextHeight();
  ASSERT_GT(tw, 50);
  ASSERT_FLOAT_EQ(th, 24);
  // Past the right and bottom edges 3 units are tolerated: a width of tw - 2.5 fits, tw - 3.5
  // overflows. The left edge has no tolerance. Centred text 2 units too wide starts at -1 and
  // overflows, and so does right-aligned text 1 unit too wide.
  struct Case {
    const char* name;
    float width, height;
    int alignment;
    bool overflow;
  } cases[] = {
      {"fits", tw + 10, 40, 0, false},
      {"reaches 2.5 units past the right edge", tw - 2.5f, 40, 0, false},
      {"reaches 3.5 units past it", tw - 3.5f, 40, 0, true},
      {"3 units below the bottom", tw + 10, th - 3, 0, false},
      {"4 units below it", tw + 10, th - 4, 0, true},
      {"centred and 2 units too wide: starts left of the control", tw - 2, 40, 1, true},
      {"right-aligned and wider: starts left of the control", tw - 1, 40, 2, true},
      {"right-aligned and narrower", tw + 20, 40, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    label->SetAlignment(c.alignment);
    label->SetSize(c.width, c.height);
    // Alignment and size just schedule a layout; the overflow flag is decided in this tick.
    Frame(16);
    EXPECT_EQ(label->bOverflow, c.overflow);
    // The text sits on the top edge, placed by the alignment.
    const float x = c.alignment == 1 ? (c.width - tw) / 2 : c.alignment == 2 ? c.width - tw : 0;
    EXPECT_FLOAT_EQ(label->sprText->GetX(), x);
    EXPECT_FLOAT_EQ(label->sprText->GetY(), 0);
    // The sprite's box takes the size of the control, not of the text, even where the text is
    // larger.
    EXPECT_FLOAT_EQ(label->sprText->GetWidth(), c.width);
    EXPECT_FLOAT_EQ(label->sprText->GetHeight(), c.height);
  }
}

TEST_F(StaticTextTest, ContentWidthIsTheTextWidthAndTenUnits) {
  Label* label = AddLabel(u"Words", 0, 0, 100, 40);
  // At 300 DPI the margin of 10 units becomes 20, so the scale is 1 at 150 DPI. A label with DPI
  // use off keeps the 10.
  SetDpi(300, 300);
  EXPECT_FLOAT_EQ(label->GetContentWidth(), label->GetTextWidth(0) + 20);
  Label plain(false);
  plain.SetText(u"Words");
  EXPECT_FLOAT_EQ(plain.GetContentWidth(), plain.GetTextWidth(0) + 10);
}

// ---------------------------------------------------------------------------
// Highlight and visibility.

TEST_F(StaticTextTest, HighlightColourFollowsTheTextColour) {
  // The first two text colours differ by one in red and so pin the boundary: 128 in all channels
  // still counts as dark, while 129 in red counts as bright. An empty label gets a third colour
  // whatever its text colour is.
  struct Case {
    const char* name;
    const char16_t* text;
    RColorRGBA textColour;
    RColorRGBA highlight;
    bool range;
  } cases[] = {
      {"dark text: light yellow", u"Dark", {128, 128, 128, 255}, {255, 255, 150, 200}, true},
      {"bright text: olive", u"Bright", {129, 128, 128, 255}, {150, 150, 50, 200}, true},
      {"no text: cyan, nothing to mark", u"", {0, 0, 0, 255}, {150, 255, 255, 200}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Label* label = AddLabel(c.text, 10, 10, 200, 40);
    label->SetTextColor(c.textColour);
    // Clears the layout flag, so that the check after SetHighlighted proves that highlighting
    // schedules a layout.
    Frame(16);
    label->SetHighlighted(true);
    EXPECT_TRUE(label->bNeedsLayout);
    Frame(16);
    // The list has one entry even for an empty label; the layout then finds no characters and
    // makes no range from it.
    ASSERT_EQ(label->highlights.size(), 1u);
    EXPECT_EQ(label->highlights[0].colour, c.highlight);
    const auto& ranges = label->sprText->layout.mpHighlightRanges;
    if (c.range) {
      ASSERT_EQ(ranges.size(), 1u);
      EXPECT_EQ(ranges.begin()->first, 0u);
      // The end of a range is the index of its last character, not one past it. "Dark" gives 0 to
      // 3.
      EXPECT_EQ(ranges.begin()->second, label->GetTextLength() - 1u);
      ASSERT_EQ(label->sprText->layout.lstHighlightSprites.size(), 1u);
      const RSpritePath& box = label->sprText->layout.lstHighlightSprites[0];
      EXPECT_EQ(box.cFillColor, c.highlight);
      // Takes the horizontal extent from the points of the box's path, so the check does not
      // depend on their order. The box must start where the text starts and be as wide as the
      // text.
      float minX = 1e9f, maxX = -1e9f;
      for (const RPointF& p : box.GetPoints()) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
      }
      EXPECT_NEAR(maxX - minX, label->GetTextWidth(0), 0.01f);
      EXPECT_NEAR(minX, label->sprText->GetX(), 0.01f);
    } else {
      EXPECT_TRUE(ranges.empty());
    }
    // The background covers the content width over the full height.
    const RSprite& back = label->sprBackground;
    EXPECT_TRUE(back.IsVisible());
    EXPECT_EQ(back.GetPosition(), (RPointF{0, 0}));
    // The width is that of the text plus the margin, not the label's 200, so the rest of the label
    // stays uncovered.
    EXPECT_FLOAT_EQ(back.GetWidth(), label->GetContentWidth());
    EXPECT_FLOAT_EQ(back.GetHeight(), 40);
    EXPECT_EQ(back.cDiffuse, (RColorRGBA{0, 255, 255, 127}));
    EXPECT_EQ(back.GetAlpha(), 127);

    Frame(16);
    // Highlighting a label that is already highlighted changes nothing and must not schedule
    // another layout. The Frame before it cleared the flag.
    label->SetHighlighted(true);
    EXPECT_FALSE(label->bNeedsLayout);
    // The argument is the reverse of SetHighlighted: true turns the highlight off.
    label->SetHighlightOff(true);
    Frame(16);
    EXPECT_FALSE(label->bHighlighted);
    EXPECT_TRUE(label->sprText->layout.mpHighlightRanges.empty());
    EXPECT_TRUE(label->sprText->layout.lstHighlightSprites.empty());
    EXPECT_FALSE(label->sprBackground.IsVisible());
    view->RemoveAllChildren();
    DeleteQueuedControls();
  }
}

TEST_F(StaticTextTest, AddedHighlightsFollowTheTextAndClearTogether) {
  Label* label = AddLabel(u"abcdef", 0, 0, 200, 40);
  const RColorRGBA red(255, 0, 0, 120);
  // Start and length go in, first and last index come out: start 2 and length 3 give 2 to 4. The
  // second call is cut to the last index of "abcdef", 5. Its start plus its length would not fit
  // in an int, so the cut must not rely on that sum.
  label->AddTextHighlight(2, 3, false, &red);
  label->AddTextHighlight(4, 2147483647, false, &red);  // cut at the text's end
  label->AddTextHighlight(1, 1, false, nullptr);        // no colour: none
  label->AddTextHighlight(1, 0, false, &red);           // empty: none
  Frame(16);
  const auto& ranges = label->sprText->layout.mpHighlightRanges;
  // The two ranges share index 4 and are kept as separate entries, keyed by their start.
  EXPECT_EQ(ranges, (std::map<uint32_t, uint32_t>{{2, 4}, {4, 5}}));
  label->ClearTextHighlights();
  Frame(16);
  EXPECT_TRUE(label->sprText->layout.mpHighlightRanges.empty());
}

TEST_F(StaticTextTest, VisibilityOfTheSprites) {
  Label* label = AddLabel(u"Seen", 0, 0, 200, 40);
  label->SetVisible(false);
  EXPECT_FALSE(label->sprText->IsVisible());
  EXPECT_FALSE(label->IsShown());
  // Set while the label is hidden: the background has to wait and appear together with the text.
  label->SetHighlighted(true);
  label->SetVisible(true);
  EXPECT_TRUE(label->sprText->IsVisible());
  EXPECT_TRUE(label->sprBackground.IsVisible());
  // Once the highlight is gone, hiding and showing must bring back the text alone, not the
  // background.
  label->SetHighlighted(false);
  label->SetVisible(false);
  label->SetVisible(true);
  EXPECT_FALSE(label->sprBackground.IsVisible());
  // Hidden while fading: shown until the text has faded out.
  label->SetFade(true);
  // Starts the text at full opacity so that there is something to fade out. IsShown then stays
  // true after SetVisible(false), whereas it turned false at once above, where fading was off.
  label->sprText->SetAlphaNow(255, 255);
  label->SetVisible(false);
  EXPECT_TRUE(label->IsShown());
}

// ---------------------------------------------------------------------------
// Text properties.

TEST_F(StaticTextTest, TextPropertiesGoToTheTextAndInvalidate) {
  Label* label = AddLabel(u"Styled text", 0, 0, 200, 40);
  // The cases run in order on one label and their effects add up. The empty font name comes after
  // LiberationSerif, so falling back to the default is a real change, and the format checks after
  // the loop rely on bold still being set.
  struct Case {
    const char* name;
    std::function<void(RGUIControl&)> set;
    std::function<bool(RGUIControl&)> check;
  } cases[] = {
      {"bold", [](RGUIControl& c) { c.SetBold(true); }, [](RGUIControl& c) { return c.GetBold(); }},
      {"italic", [](RGUIControl& c) { c.SetItalic(true); },
       [](RGUIControl& c) { return c.GetItalicAt(3); }},
      {"underline", [](RGUIControl& c) { c.SetUnderline(true); },
       [](RGUIControl& c) { return c.GetUnderline(); }},
      {"strike-out", [](RGUIControl& c) { c.SetStrikeOut(true); },
       [](RGUIControl& c) { return c.GetStrikeOut(); }},
      {"font", [](RGUIControl& c) { c.SetFont(u"LiberationSerif"); },
       [](RGUIControl& c) { return std::u16string(c.GetFontName()) == u"LiberationSerif"; }},
      {"no font name means the default", [](RGUIControl& c) { c.SetFont(u""); },
       [](RGUIControl& c) { return std::u16string(c.GetFontName()) == u"LiberationSans"; }},
      {"alignment", [](RGUIControl& c) { c.SetAlignment(2); },
       [](RGUIControl& c) { return c.GetAlignment() == 2; }},
      {"significance", [](RGUIControl& c) { c.SetSignificance(3); },
       [](RGUIControl& c) { return c.GetSignificance() == 3; }},
      {"text colour",
       [](RGUIControl& c) {
         c.SetTextColor({1, 2, 3, 255});
       },
       [](RGUIControl& c) { return c.GetTextColor() == RColorRGBA(1, 2, 3, 255); }},
      {"selection colour",
       [](RGUIControl& c) {
         c.SetSelectionColor({9, 8, 7, 255});
       },
       [](RGUIControl& c) { return c.GetSelectionColor() == RColorRGBA(9, 8, 7, 255); }},
      {"text height, also marked manual", [](RGUIControl& c) { c.SetTextHeight(31); },
       [](RGUIControl& c) {
         return c.GetTextHeight() == 31 && static_cast<RGUIStaticText&>(c).bManualTextHeight;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the flag left by the previous case, so each setter has to raise it by itself.
    Frame(16);
    c.set(*label);
    EXPECT_TRUE(label->bNeedsLayout);
    EXPECT_TRUE(c.check(*label));
  }
  const RSpriteTextFormat format = label->GetTextFormat();
  EXPECT_TRUE(GetRunValueAt(format.mpBold, 0u, false));
  // The same address means that callers get the live layout and not a copy, so it follows later
  // changes to the label.
  EXPECT_EQ(label->GetTextLayout(), &label->sprText->layout);
  // In "Styled text" the S has index 0 and the space index 6, so the match starts at 7.
  EXPECT_EQ(label->FindText(u"text", 0, true, true), 7);
  // The caller owns the returned object, hence the unique_ptr.
  std::unique_ptr<RTextChangeInfo> info(label->GetTextChangeInfo());
  EXPECT_EQ(info->sText, u"Styled text");
  EXPECT_TRUE(info->format.Equals(label->sprText->layout.format));
}

TEST_F(StaticTextTest, UserChangeMaskWidensNegativeMasks) {
  Label label;
  // The argument -1 is sign-extended, so it stands for all 64 bits and not just the lower 32.
  // Removing -1 clears the whole mask in the same way.
  label.AddUserChanges(-1);
  EXPECT_EQ(label.GetUserChanges(), ~uint64_t{0});
  label.RemoveUserChanges(0x10);
  EXPECT_FALSE(label.HasUserChange(0x10));
  EXPECT_TRUE(label.HasUserChange(0x20));
  label.RemoveUserChanges(-1);
  EXPECT_EQ(label.GetUserChanges(), 0u);
  // Bit 40 lies beyond 32 bits, so it would be lost if the mask were narrowed anywhere on the way.
  label.OrUserChanges(uint64_t{1} << 40);
  label.SetUserChanges(label.GetUserChanges() | 1);
  EXPECT_EQ(label.GetUserChanges(), (uint64_t{1} << 40) | 1);
  label.ClearUserChanges();
  EXPECT_EQ(label.GetUserChanges(), 0u);
}

TEST_F(StaticTextTest, FontStyleInfoRoundTrip) {
  Label label;
  // Italic is left unset, so the way back also shows that a missing style is not invented. Setting
  // the height marks it as manual, as SetTextHeight does.
  RFont::RFontStyleInfo style;
  style.fontName = u"LiberationMono";
  style.bold = true;
  style.underline = true;
  style.color = {10, 20, 30, 255};
  style.alignment = 1;
  style.height = 33;
  label.SetFontStyleInfo(style);
  const RFont::RFontStyleInfo back = label.GetFontStyleInfo();
  EXPECT_EQ(back.fontName, u"LiberationMono");
  EXPECT_TRUE(back.bold);
  EXPECT_FALSE(back.italic);
  EXPECT_TRUE(back.underline);
  EXPECT_EQ(back.color, style.color);
  EXPECT_EQ(back.alignment, 1);
  EXPECT_FLOAT_EQ(back.height, 33);
  EXPECT_TRUE(label.bManualTextHeight);
}

TEST_F(StaticTextTest, CopyTakesTextFormatCommandsAndControlProperties) {
  Recorder receiver;
  Label source;
  source.SetText(u"Copied");
  source.SetBold(true);
  source.SetTextHeight(30);
  source.SetFont(u"LiberationSerif");
  // Four different ids, so a command copied into the wrong field would show in most of the checks.
  // The three summed below make 1 + 2 + 3 = 6.
  source.iPressCommand = 1;
  source.iMoveCommand = 2;
  source.iReleaseCommand = 3;
  source.iLongPressCommand = 4;
  source.pCommandReceiver = &receiver;
  source.SetSize(120, 44);
  source.SetHighlighted(true);
  Label copy;
  copy = source;
  EXPECT_EQ(std::u16string(copy.GetText()), u"Copied");
  EXPECT_TRUE(copy.GetBold());
  EXPECT_TRUE(copy.bManualTextHeight);
  EXPECT_EQ(std::u16string(copy.GetFontName()), u"LiberationSerif");
  EXPECT_EQ(copy.iPressCommand + copy.iMoveCommand + copy.iReleaseCommand, 6);
  EXPECT_EQ(copy.iLongPressCommand, 4);
  // The copy refers to the same receiver as its source; the receiver is not duplicated.
  EXPECT_EQ(copy.pCommandReceiver, &receiver);
  EXPECT_EQ(copy.iWidth, 120);
  EXPECT_TRUE(copy.bHighlighted);
  // The highlight flag is copied, but the range is checked after Update, which lays out the copy's
  // own text.
  copy.Update();
  EXPECT_EQ(copy.sprText->layout.mpHighlightRanges.size(), 1u);
}

// ---------------------------------------------------------------------------
// XML forms.

RXMLTag* FlatTag(const std::vector<std::pair<std::u16string, std::u16string>>& attributes) {
  // The caller owns the tag. Callers that want the flat form add iTextHeight; without it LoadXml
  // reads the layout form, as a later test does. Type 1 is the control type of a static text.
  auto* tag = new RXMLTag(u"StaticText");
  tag->SetAttribute(u"ctControlType", u"1");
  for (const auto& [key, value] : attributes) tag->SetAttribute(key, value);
  return tag;
}

TEST_F(StaticTextTest, AFlatTagAlwaysFixesTheTextHeight) {
  // Both values end in a manual height, so the attribute does not decide it in the flat form:
  // giving iTextHeight is enough.
  for (const char16_t* manual : {u"0", u"1"}) {
    std::unique_ptr<RXMLTag> tag(FlatTag(
        {{u"iTextHeight", u"27"}, {u"sText", u"Flat & plain"}, {u"bManualTextHeight", manual}}));
    Label label;
    ASSERT_TRUE(label.LoadXml(tag.get()));
    EXPECT_TRUE(label.bManualTextHeight);
    EXPECT_FLOAT_EQ(label.GetTextHeight(), 27);
    EXPECT_EQ(std::u16string(label.GetText()), u"Flat & plain");
    EXPECT_TRUE(label.bLoadedFromXml);
  }
}

TEST_F(StaticTextTest, FlatTagDefaultsAndDefaultTextColoursGetAlpha254) {
  struct Case {
    const char16_t* colour;  // null: absent
    // Opaque black, white and (20, 20, 20) come back with alpha 254. The match is exact: one step
    // in red, as in (21, 20, 20), keeps 255, and black with alpha 128 stays as it is.
    RColorRGBA expected;
  } cases[] = {
      {u"0,0,0,255", {0, 0, 0, 254}},       {u"255,255,255,255", {255, 255, 255, 254}},
      {u"20,20,20,255", {20, 20, 20, 254}}, {u"21,20,20,255", {21, 20, 20, 255}},
      {u"0,0,0,128", {0, 0, 0, 128}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<RXMLTag> tag(FlatTag({{u"iTextHeight", u"20"}, {u"cTextColor", c.colour}}));
    Label label;
    label.LoadXml(tag.get());
    EXPECT_EQ(label.GetTextColor(), c.expected) << int(c.expected.r) << "," << int(c.expected.a);
  }
  // Absent keys: the skin's text colour, no style, the default font.
  std::unique_ptr<RXMLTag> bare(FlatTag({{u"iTextHeight", u"20"}}));
  Label label;
  // Bold and another font are set first, so the checks below show that loading resets what the tag
  // leaves out instead of keeping the old value.
  label.SetBold(true);
  label.SetFont(u"LiberationMono");
  label.LoadXml(bare.get());
  // The Day skin's text colour is one of the three default colours.
  RColorRGBA skinText = SkinText();
  // An absent colour takes the skin's text colour, and the change to alpha 254 is applied to it as
  // well.
  skinText.a = 254;
  EXPECT_EQ(label.GetTextColor(), skinText);
  EXPECT_FALSE(label.GetBold());
  EXPECT_EQ(label.GetSignificance(), 0);
  EXPECT_EQ(std::u16string(label.GetFontName()), u"LiberationSans");
  EXPECT_FALSE(label.HasText());
}

TEST_F(StaticTextTest, FlatTagStyleAndFontNames) {
  // A prefix up to the slash and style words at the end are dropped: "FNT/LiberationSerifBold"
  // gives "LiberationSerif". Bold and italic come from their own attributes, so the last name,
  // which has no style word, ends up bold too.
  struct Case {
    const char16_t* font;
    const char16_t* expected;
  } cases[] = {
      {u"FNT/LiberationSerifBold", u"LiberationSerif"},
      {u"TTF/LiberationMonoRegular", u"LiberationMono"},
      {u"LiberationSansBoldItalic", u"LiberationSans"},
      {u"LiberationSerif", u"LiberationSerif"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<RXMLTag> tag(FlatTag({{u"iTextHeight", u"20"},
                                          {u"sFont", c.font},
                                          {u"bBold", u"1"},
                                          {u"bItalic", u"1"},
                                          {u"bUnderline", u"1"},
                                          {u"bStrikeOut", u"1"},
                                          {u"significance", u"2"}}));
    Label label;
    label.LoadXml(tag.get());
    EXPECT_EQ(std::u16string(label.GetFontName()), c.expected);
    EXPECT_TRUE(label.GetBold() && label.GetItalic() && label.GetUnderline() &&
                label.GetStrikeOut());
    EXPECT_EQ(label.GetSignificance(), 2);
  }
}

TEST_F(StaticTextTest, SaveLoadAndSaveAgainGiveEqualElements) {
  // Each case is saved, loaded into a new label and saved again. The tag is handed over as an
  // object, so nothing is parsed from a string here; the markup characters in the styled text are
  // escaped just for the comparison at the end.
  struct Case {
    const char* name;
    std::function<void(RGUIStaticText&)> setup;
  } cases[] = {
      {"empty", [](RGUIStaticText&) {}},
      {"styled text",
       [](RGUIStaticText& l) {
         l.SetText(u"Styled <text> & \"quotes\"");
         l.SetBold(true);
         l.SetTextColor({200, 10, 10, 255});
         l.SetAlignment(1);
       }},
      {"manual height and geometry",
       [](RGUIStaticText& l) {
         l.SetText(u"Sized");
         l.SetTextHeight(33);
         l.SetPosition(12, 34);
         l.SetSize(150, 45);
         l.SetContentAlignH(2);
       }},
      {"right-to-left", [](RGUIStaticText& l) { l.SetText(u"\u05E9\u05DC\u05D5\u05DD"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Label original;
    c.setup(original);
    std::unique_ptr<RXMLTag> first(original.SaveXml());
    EXPECT_EQ(first->GetName(), u"StaticText");
    // The attribute is written for a manual height alone. An automatic height leaves it out, and
    // its absence is what tells LoadXml to keep the height automatic.
    EXPECT_EQ(first->HasAttribute(u"bManualTextHeight"), original.bManualTextHeight);
    // An empty label writes no Text element, so a reader must accept a tag without one.
    EXPECT_EQ(first->FindChild(u"Text") != nullptr, original.HasText());
    Label loaded;
    ASSERT_TRUE(loaded.LoadXml(first.get()));
    EXPECT_EQ(std::u16string(loaded.GetText()), std::u16string(original.GetText()));
    EXPECT_EQ(loaded.bManualTextHeight, original.bManualTextHeight);
    EXPECT_EQ(loaded.HasRtlText(), original.HasRtlText());
    std::unique_ptr<RXMLTag> second(loaded.SaveXml());
    // Comparing the two saved forms also covers properties that the checks above do not name, such
    // as position, size and colour.
    EXPECT_EQ(second->ToString(true, true), first->ToString(true, true));
  }
}

TEST_F(StaticTextTest, InsideANodeContentChildTheLabelStoresTheChildsGeometry) {
  // Under a parent of type 29 the saved geometry is the parent's: 300 by 50 at (5, 6), not the
  // label's own 120 by 30 at (0, 0). The text still comes from the label.
  auto* content = new TestControl(29);
  content->SetPosition(5, 6);
  content->SetSize(300, 50);
  view->AddChild(content);
  Label* label = AddLabel(u"Node text", 0, 0, 120, 30, content);
  std::unique_ptr<RXMLTag> tag(label->SaveXml());
  EXPECT_EQ(tag->GetAttributeFloat(u"iWidth", 0), 300);
  EXPECT_EQ(tag->GetAttributeFloat(u"iHeight", 0), 50);
  EXPECT_EQ(tag->GetAttributeFloat(u"iRelativeX", 0), 5);
  EXPECT_EQ(tag->GetAttributeFloat(u"iRelativeY", 0), 6);
  ASSERT_NE(tag->FindChild(u"Text"), nullptr);
  EXPECT_EQ(tag->FindChild(u"Text")->GetValue(), u"Node text");
}

TEST_F(StaticTextTest, LayoutFormReadsTheTextFromAttributeOrElementText) {
  // No iTextHeight here, so the text height stays automatic after loading. The text may come from
  // sText or, as in the second tag, from the element's own value.
  std::unique_ptr<RXMLTag> attribute(FlatTag({{u"sText", u"From attribute"}}));
  Label a;
  a.LoadXml(attribute.get());
  EXPECT_EQ(std::u16string(a.GetText()), u"From attribute");
  EXPECT_FALSE(a.bManualTextHeight);
  std::unique_ptr<RXMLTag> own(FlatTag({}));
  own->SetValue(u"Own text");
  Label b;
  b.LoadXml(own.get());
  EXPECT_EQ(std::u16string(b.GetText()), u"Own text");
  // A null tag is refused with false, so callers can pass on the result of a failed lookup.
  EXPECT_FALSE(b.LoadXml(nullptr));
}

TEST_F(StaticTextTest, ALoadedLabelKeepsItsColourWhenTheSkinChanges) {
  std::unique_ptr<RXMLTag> tag(FlatTag({{u"iTextHeight", u"20"}, {u"cTextColor", u"1,2,3,255"}}));
  Label loaded;
  loaded.LoadXml(tag.get());
  // Made under Day like the loaded label but without a tag, as the counter-check: ApplySkin has to
  // give this one the Night text colour, while the loaded one keeps the colour from its tag.
  Label made;
  RGUIColorManager::GetInstance().SetSkin(u"Night");
  loaded.ApplySkin();
  made.ApplySkin();
  EXPECT_EQ(loaded.GetTextColor(), RColorRGBA(1, 2, 3, 255));
  EXPECT_EQ(made.GetTextColor(), SkinText());
  // The manager is a singleton, so the skin would otherwise stay Night for tests outside this
  // fixture.
  RGUIColorManager::GetInstance().SetSkin(u"Day");
}

}  // namespace
