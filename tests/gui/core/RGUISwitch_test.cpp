// The switch and the switch with text without a display: track, knob,
// icon and label geometry, the glide driven by clicks through the input
// ring and frames of the injected clock, the commands, colours and the
// stored forms.
#include "gui/core/RGUISwitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/RXMLTag.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RGUISwitchWithText.h"
#include "gui/core/RPointerState.h"
#include "render/RAnimation.h"
#include "render/RFont.h"

namespace {

// The colour of a switch without its own border: the track outline then takes the state colour, as
// the border test checks.
constexpr RColorRGBA kNone{0, 0, 0, 0};

// Never reports itself idle and ticks its children after its own tick, so one Tick on the root
// drives the controls added to it.
class Root : public TestControl {
 public:
  bool IsTickIdle() const override { return false; }
  bool Tick() override {
    const bool result = RGUIControl::Tick();
    TickChildren();
    return result;
  }
};

struct Bounds {
  // Starts inside out, so the first point replaces all four sides. A path without points keeps
  // left greater than right.
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
};

Bounds BoundsOf(const RSpritePath& path) {
  Bounds b;
  for (const RPointF& p : path.vecPoints) {
    b.left = std::min(b.left, p.x), b.right = std::max(b.right, p.x);
    b.top = std::min(b.top, p.y), b.bottom = std::max(b.bottom, p.y);
  }
  return b;
}

// Measured from the drawn points rather than from fKnobX, in the switch's own coordinates: a
// switch at x 100 with its knob at rest gives about 20, not 120.
float KnobCentre(const RGUISwitch& s) {
  const Bounds b = BoundsOf(s.knob);
  return (b.left + b.right) / 2;
}

// Takes ownership: the tag is deleted once its text is copied, so the caller must not touch it
// after this call.
std::u16string Text(RXMLTag* tag) {
  const std::u16string text = tag->ToString(true, true);
  delete tag;
  return text;
}

class SwitchTest : public GuiTest {
 protected:
  // Fonts to measure labels with, images for the icons.
  static void SetUpTestSuite() {
    RAnimation::Shutdown();
    RAnimation::EnumerateAnimations(u"");
    RAnimation::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
  }
  static void TearDownTestSuite() { RAnimation::Shutdown(); }

  void SetUp() override {
    GuiTest::SetUp();
    SetActiveTouchCount(1);
    SetLastPointerPosition(0, 0);
    root = new Root();
    root->SetSize(800, 600);
    receiver = new TestControl();
    // Each dispatched event goes through the root at scale 1, so clicks have to find their control
    // by position just as in a running window.
    app.onEvent = [this](const RInputEvent& event) {
      root->HandleInput(GetScreenRect(), 1.0f, &event, true);
    };
  }
  void TearDown() override {
    // The handler captures this fixture and uses root, so it is removed before root is given up.
    app.onEvent = nullptr;
    root->DeleteLater();
    receiver->DeleteLater();
    GuiTest::TearDown();
  }

  // A 200 x 50 switch at (100, 100).
  RGUISwitch* AddSwitch() {
    auto* s = new RGUISwitch(true);
    s->SetSize(200, 50);
    s->SetPosition(100, 100);
    s->pCommandReceiver = receiver;
    root->AddChild(s);
    // One frame lays the parts out, so a test can read geometry straight after this call.
    Frame();
    return s;
  }

  // Sets the pointer position both globally and in the event, then queues the event and dispatches
  // it at once, so its effects can be checked on return. A failed ASSERT here leaves only this
  // helper, not the calling test.
  void Push(uint32_t message, float x, float y) {
    SetLastPointerPosition(x, y);
    RInputEvent event;
    event.uMessage = message;
    event.fX = event.fRawX = x;
    event.fY = event.fRawY = y;
    event.bHasPosition = true;
    event.iPointerCount = 1;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }
  // Both messages arrive at the same spot and frame time, as no Frame runs between them. The
  // default point lies 50 across and 25 down in the switch that AddSwitch places at (100, 100).
  void Click(float x = 150, float y = 125) {
    Push(513, x, y);
    Push(514, x, y);
  }
  // The order matters: the clock moves first so the tick sees the new time, and messages are
  // delivered last so a command posted by this tick reaches the receiver within the same frame.
  void Frame() {
    AdvanceClock(16);
    root->Tick();
    RInput::DeliverQueuedMessages();
  }

  Root* root = nullptr;
  TestControl* receiver = nullptr;
};

}  // namespace

TEST_F(SwitchTest, ConstructionAndSkin) {
  RGUISwitch* s = AddSwitch();
  EXPECT_EQ(s->ctControlType, 80);
  EXPECT_FALSE(s->IsOn());
  EXPECT_EQ(s->cOffBackColor, SkinWarning());
  EXPECT_EQ(s->cOnBackColor, SkinAccentLight());
  EXPECT_EQ(s->cBorderColor, kNone);
  EXPECT_EQ(s->labelOn.GetText(), u"ON");
  EXPECT_EQ(s->labelOff.GetText(), u"OFF");
  EXPECT_EQ(s->knob.cFillColor, RColorRGBA(255, 255, 255, 255));
  EXPECT_TRUE(s->knob.bFill);
  EXPECT_FLOAT_EQ(s->track.fLineWidth, 3);
  EXPECT_TRUE(s->HasText());

  // In a list view the switch keeps the colours it has.
  auto* list = new Root();
  // Set before ApplySkin is called on the child, since that call is what looks at the kind of list
  // the switch sits in.
  list->ctControlType = 16;
  root->AddChild(list);
  auto* inList = new RGUISwitch(true);
  list->AddChild(inList);
  inList->cOffBackColor = {1, 2, 3, 255};
  inList->ApplySkin();
  EXPECT_EQ(inList->cOffBackColor, RColorRGBA(1, 2, 3, 255));
  // The same colour on a switch outside the list gives way to the skin's.
  s->cOffBackColor = {1, 2, 3, 255};
  s->ApplySkin();
  EXPECT_EQ(s->cOffBackColor, SkinWarning());
}

TEST_F(SwitchTest, LayoutOfTrackKnobIconsAndLabels) {
  RGUISwitch* s = AddSwitch();
  const Bounds track = BoundsOf(s->track);
  EXPECT_NEAR(track.left, 0, 1e-3f);
  EXPECT_NEAR(track.right, 200, 1e-3f);
  // The track is inset by a tenth of the height at top and bottom, 5 of 50, which leaves it 40
  // high, as tall as the knob.
  EXPECT_NEAR(track.top, 5, 1e-3f);
  EXPECT_NEAR(track.bottom, 45, 1e-3f);
  // The knob: a sampled circle of radius 0.4 x 50 centred at (20, 25).
  const Bounds knob = BoundsOf(s->knob);
  EXPECT_NEAR((knob.left + knob.right) / 2, 20, 0.1f);
  EXPECT_NEAR((knob.top + knob.bottom) / 2, 25, 0.1f);
  // The looser tolerance allows for sampled points that do not fall exactly on the outermost
  // points of the circle.
  EXPECT_NEAR(knob.right - knob.left, 40, 0.3f);
  // fKnobX is the distance travelled, not the centre: 200 wide less the 40 of the knob leaves 160,
  // so the centre runs from 20 to 180.
  EXPECT_FLOAT_EQ(s->fKnobXOn, 160);
  EXPECT_FLOAT_EQ(s->fKnobXOff, 0);
  // Icons of side min(DpiScaleX(25), 0.75 x 160, 0.75 x 50) = 25.
  EXPECT_FLOAT_EQ(s->iconCross.GetWidth(), 25);
  // The check is centred in the 160 left free when the knob is on the right, at 67.5. The cross
  // mirrors it on the other side: 200 - 92.5 = 107.5.
  EXPECT_FLOAT_EQ(s->iconCheck.GetX(), (160 - 25) / 2.0f);
  EXPECT_FLOAT_EQ(s->iconCross.GetX(), 200 - ((160 - 25) / 2.0f + 25));
  EXPECT_FLOAT_EQ(s->iconCross.GetY(), 12.5f);
  EXPECT_TRUE(s->iconCross.IsVisible());
  EXPECT_FALSE(s->iconCheck.IsVisible());
  // Labels: at most 0.66 x H high and 0.8 x the free width wide.
  const float th = s->labelOn.layout.format.GetTextHeightAt(0);
  EXPECT_LE(th, 0.66f * 50 + 1e-4f);
  EXPECT_GT(th, 0);
  EXPECT_LE(s->labelOff.GetTextWidth(), 0.8f * 160 + 0.5f);
  EXPECT_NEAR(s->labelOn.GetY(), (50 - th) / 2, 1e-4f);
  // Each label centred in the free part beside the knob, inside the track.
  EXPECT_NEAR(s->labelOn.GetX() + s->labelOn.GetTextWidth() / 2, 80, 1e-3f);
  EXPECT_NEAR(s->labelOff.GetX() + s->labelOff.GetTextWidth() / 2, 120, 1e-3f);
  EXPECT_LE(s->labelOff.GetX() + s->labelOff.GetTextWidth(), 200);
}

// A click starts the glide; every tick moves the knob a twenty-fifth of
// the width (8 of 200) and after 20 ticks it has arrived 160 units on,
// which posts the finished command. A second click meanwhile is refused.
TEST_F(SwitchTest, KnobGlidesAndRefusesASecondClick) {
  RGUISwitch* s = AddSwitch();
  s->iOnCommand = 11;
  s->iOffCommand = 12;
  s->iFinishedCommand = 13;
  // Taken before the click, so the glide is checked as a difference and the sampling error of the
  // circle cancels out.
  const float home = KnobCentre(*s);
  Click();
  EXPECT_TRUE(s->IsOn());
  EXPECT_TRUE(s->bMoving);
  EXPECT_EQ(receiver->commands, std::vector<int>{11}) << "sent at once";
  EXPECT_EQ(s->track.cFillColor.r, s->cOnBackColor.r);
  for (int i = 1; i <= 20; ++i) {
    // Four ticks have passed, so the knob stands at 32. Click runs no frame, so the refused click
    // must leave both the state and the count of 8 per tick undisturbed.
    if (i == 5) {
      Click();  // refused while the knob moves
      EXPECT_TRUE(s->IsOn());
    }
    Frame();
    EXPECT_FLOAT_EQ(s->fKnobX, 8.0f * i) << "tick " << i;
    EXPECT_NEAR(KnobCentre(*s) - home, 8.0f * i, 1e-3f);
    EXPECT_EQ(s->bMoving, i < 20) << "tick " << i;
  }
  EXPECT_EQ(receiver->commands, (std::vector<int>{11, 13}));
  // One more frame shows that the knob stays at its end and the finished command is not posted
  // again.
  Frame();
  EXPECT_FLOAT_EQ(s->fKnobX, 160);
  EXPECT_EQ(receiver->commands, (std::vector<int>{11, 13})) << "finished once";

  // Back: the off command, and the knob glides home.
  Click();
  EXPECT_FALSE(s->IsOn());
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_FLOAT_EQ(s->fKnobX, 0);
  EXPECT_EQ(receiver->commands, (std::vector<int>{11, 13, 12, 13}));
}

TEST_F(SwitchTest, ClicksWhileMovingWhenAllowed) {
  RGUISwitch* s = AddSwitch();
  s->bClickWhileMoving = true;
  Click();
  Frame();
  // The knob is at 8 when this click reverses it, so a single tick brings it back to 0, which is
  // the end for off and stops the movement.
  Click();
  EXPECT_FALSE(s->IsOn());
  Frame();
  EXPECT_FLOAT_EQ(s->fKnobX, 0) << "8 on, then 8 back";
  EXPECT_FALSE(s->bMoving);
}

TEST_F(SwitchTest, CommandsByKind) {
  struct Case {
    const char* name;
    int toggle, on, off;
    std::vector<int> afterTwoClicks;
  };
  const std::vector<Case> cases = {
      {"toggle only", 5, 6, 7, {5, 5}},
      {"on and off by the new state", 0, 6, 7, {6, 7}},
      {"none", 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUISwitch* s = AddSwitch();
    s->iToggleCommand = c.toggle;
    s->iOnCommand = c.on;
    s->iOffCommand = c.off;
    receiver->commands.clear();
    const RRectF screen = GetScreenRect();
    // Calls OnClick directly instead of going through the input ring, so the return value can be
    // checked too.
    EXPECT_TRUE(s->OnClick(screen, 1, 150, 125));
    // No frames run here, so the glide is ended by hand; otherwise the second click would be
    // refused.
    s->bMoving = false;
    EXPECT_TRUE(s->OnClick(screen, 1, 150, 125));
    EXPECT_EQ(receiver->commands, c.afterTwoClicks);
    // The next case puts its switch at the same place, so this one is taken out and deleted before
    // the loop goes on.
    root->RemoveChild(s);
    s->DeleteLater();
    DeleteQueuedControls();
  }
}

TEST_F(SwitchTest, DisabledAndDisableOnClick) {
  RGUISwitch* s = AddSwitch();
  s->bDisableOnClick = true;
  Click();
  EXPECT_TRUE(s->IsOn());
  EXPECT_FALSE(s->bEnabled);
  // The click has already disabled the switch, yet its ticks must still carry the knob the full 20
  // steps of 8.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_FLOAT_EQ(s->fKnobX, 160) << "the glide goes on while disabled";
  Click();
  EXPECT_TRUE(s->IsOn()) << "a disabled switch takes no click";
}

TEST_F(SwitchTest, BorderColourAndStateColours) {
  RGUISwitch* s = AddSwitch();
  EXPECT_EQ(s->track.cLineColor.r, s->cOffBackColor.r) << "no border: the state colour";
  EXPECT_EQ(s->knob.cLineColor.g, s->cOffBackColor.g);
  s->cBorderColor = {10, 20, 30, 255};
  s->SetOn(true, false);
  // A border colour replaces only the track's outline; the knob's outline keeps following the
  // state, here the on colour.
  EXPECT_EQ(s->track.cLineColor, RColorRGBA(10, 20, 30, 255));
  EXPECT_EQ(s->track.cFillColor.b, s->cOnBackColor.b);
  EXPECT_EQ(s->knob.cLineColor.b, s->cOnBackColor.b);
  // Without animation the next layout puts the knob at its end.
  EXPECT_FALSE(s->bMoving);
  // SetOn changes the colours at once, but the knob's place is only brought up to date by a frame:
  // 20 + 160 = 180.
  Frame();
  EXPECT_FLOAT_EQ(s->fKnobX, 160);
  EXPECT_NEAR(KnobCentre(*s), 180, 0.1f);
  EXPECT_TRUE(s->iconCheck.IsVisible());
  EXPECT_FALSE(s->iconCross.IsVisible());
}

TEST_F(SwitchTest, VisibilityFollowsTheState) {
  RGUISwitch* s = AddSwitch();
  s->SetOn(true, false);
  s->SetVisible(false);
  EXPECT_FALSE(s->track.IsVisible());
  EXPECT_FALSE(s->labelOn.IsVisible());
  // Showing the switch again must not show all its parts: only the label and icon of the current
  // state come back.
  s->SetVisible(true);
  EXPECT_TRUE(s->labelOn.IsVisible());
  EXPECT_FALSE(s->labelOff.IsVisible());
  EXPECT_TRUE(s->iconCheck.IsVisible());
  EXPECT_FALSE(s->iconCross.IsVisible());
  // Hidden: no click.
  s->SetVisible(false);
  // The default point lies within the hidden switch. A click that got through would turn it off.
  Click();
  EXPECT_TRUE(s->IsOn());
}

TEST_F(SwitchTest, SaveLoadSave) {
  RGUISwitch* s = AddSwitch();
  s->SetOn(true, false);
  s->cOffBackColor = {200, 10, 10, 255};
  s->cOnBackColor = {10, 200, 10, 255};
  s->cBorderColor = {1, 2, 3, 255};
  // The tag holds only two attributes, so the checks after loading show that absent ones fall back
  // to defaults instead of keeping the values set above. The default line width on loading is 2,
  // while a newly built switch has 3.
  RXMLTag tag(u"Switch");
  tag.SetAttributeColor(u"cButtonColor", {40, 50, 60, 255});
  tag.SetAttributeInt(u"ctControlType", 80);
  ASSERT_TRUE(s->LoadXml(&tag));
  EXPECT_FALSE(s->IsOn()) << "bON absent: off";
  // The one stored button colour serves both the knob's fill and the label text.
  EXPECT_EQ(s->knob.cFillColor, RColorRGBA(40, 50, 60, 255));
  EXPECT_EQ(s->labelOn.GetTextColor(), RColorRGBA(40, 50, 60, 255));
  EXPECT_EQ(s->cBorderColor, kNone);
  EXPECT_FLOAT_EQ(s->track.fLineWidth, 2);
  EXPECT_EQ(s->cOffBackColor, SkinWarning());

  // Values that differ from the loading defaults, so the copy can only match if they were really
  // written and read back.
  s->SetOn(true, false);
  s->cOnBackColor = {10, 200, 10, 255};
  s->track.SetLineWidth(4.5f);
  Frame();
  RXMLTag* first = s->SaveXml();
  EXPECT_EQ(first->GetName(), u"Switch");
  EXPECT_EQ(*first->GetAttribute(u"cButtonColor"), u"40,50,60,255");
  RGUISwitch copy(true);
  ASSERT_TRUE(copy.LoadXml(first));
  EXPECT_TRUE(copy.IsOn());
  EXPECT_EQ(copy.knob.cFillColor, RColorRGBA(40, 50, 60, 255));
  EXPECT_EQ(copy.track.cFillColor, RColorRGBA(10, 200, 10, 255));
  EXPECT_FLOAT_EQ(copy.track.fLineWidth, 4.5f);
  // Compares the whole stored text, which catches attributes not checked one by one. Text deletes
  // both tags, so this has to be the last use of first.
  EXPECT_EQ(Text(first), Text(copy.SaveXml()));
}

TEST_F(SwitchTest, KnobIconRidesOnTheKnob) {
  RGUISwitch* s = AddSwitch();
  s->SetIcon(u"Icons/Simple/64x64/Pencil1?Diffuse=0x141414FF");
  s->SetIconColor({9, 8, 7, 100});
  EXPECT_EQ(s->iconKnob.GetAlpha(), 100);
  Frame();
  // The icon is 25 wide and centred on the knob, whose centre at rest is 20. One tick of the glide
  // then shifts both by 8.
  EXPECT_FLOAT_EQ(s->iconKnob.GetX(), 20 - 12.5f);
  Click();
  Frame();
  EXPECT_FLOAT_EQ(s->iconKnob.GetX(), 8 + 20 - 12.5f);
}

// ---------------------------------------------------------------------------
// Switch with text.

TEST_F(SwitchTest, SwitchWithTextLayout) {
  struct Case {
    float w, h;
    float side;
  };
  // Side c = min(2 H, W / 2).
  const std::vector<Case> cases = {{400, 50, 100}, {120, 50, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    auto* row = new RGUISwitchWithText(true);
    row->SetSize(c.w, c.h);
    root->AddChild(row);
    row->SetText(u"Show the grid");
    Frame();
    RGUISwitch* s = row->GetSwitch();
    RGUIStaticText* label = row->GetLabel();
    EXPECT_FLOAT_EQ(s->iRelativeX, c.w - c.side);
    EXPECT_FLOAT_EQ(s->iRelativeY, 0);
    EXPECT_FLOAT_EQ(s->iWidth, c.side);
    EXPECT_FLOAT_EQ(s->iHeight, c.side / 2);
    // The switch is placed directly, with no target position left over in x.
    EXPECT_FALSE(IsTargetSet(s->RawTargetX()));
    const float e = label->GetTextHeightAt(0);
    EXPECT_LE(e, 0.66f * c.h + 1e-4f);
    EXPECT_GT(e, 0);
    EXPECT_FLOAT_EQ(label->iWidth, c.w - c.side);
    EXPECT_FLOAT_EQ(label->iHeight, e);
    EXPECT_FLOAT_EQ(label->iRelativeY, (c.h - e) / 2);
    // The text leaves a quarter of the row height free: 300 - 12.5 = 287.5 in the wide row and 60
    // - 12.5 = 47.5 in the narrow one, with 0.5 of slack.
    EXPECT_LE(label->GetTextWidth(0), (c.w - c.side) - 0.25f * c.h + 0.5f);
    EXPECT_NEAR(row->GetContentWidth(), label->GetTextWidth(0) + 4 * label->GetTextHeight(),
                1e-3f);
    // Setting the text it already has reports no change.
    EXPECT_FALSE(row->SetText(u"Show the grid"));
    root->RemoveChild(row);
    row->DeleteLater();
    DeleteQueuedControls();
  }
}

TEST_F(SwitchTest, SwitchWithTextTakesClicksAndForwards) {
  auto* row = new RGUISwitchWithText(true);
  row->SetSize(400, 50);
  row->SetPosition(0, 300);
  root->AddChild(row);
  row->SetText(u"Sound");
  Frame();
  RGUISwitch* s = row->GetSwitch();
  s->iToggleCommand = 21;
  s->pCommandReceiver = receiver;
  // The row covers y 300 to 350, and its switch takes the last 100 of the 400 width, from x 300.
  // This point is left of that, so the state must not change.
  Click(20, 320);  // on the label
  EXPECT_FALSE(s->IsOn());
  Click(350, 310);  // on the switch
  EXPECT_TRUE(s->IsOn());
  EXPECT_EQ(receiver->commands, std::vector<int>{21});

  row->SetTextColor({1, 2, 3, 255});
  EXPECT_EQ(row->GetLabel()->GetTextColor(), RColorRGBA(1, 2, 3, 255));
  // The row passes the icon colour on to the icon on its switch's knob.
  row->SetIconColor({4, 5, 6, 255});
  EXPECT_EQ(s->iconKnob.cDiffuse.r, 4);
  row->SetAlignment(2);
  EXPECT_EQ(row->GetAlignment(), 2);
}

TEST_F(SwitchTest, SwitchWithTextSaveLoadSave) {
  auto* row = new RGUISwitchWithText(true);
  row->SetSize(400, 50);
  root->AddChild(row);
  row->SetText(u"Autosave");
  row->GetSwitch()->SetOn(true, false);
  Frame();
  RXMLTag* first = row->SaveXml();
  EXPECT_EQ(first->GetName(), u"SwitchWithText");
  // An ASSERT, because the lines below index both children.
  ASSERT_EQ(first->GetChildCount(), 2u);
  EXPECT_EQ(first->GetChildAt(0)->GetName(), u"Switch");
  EXPECT_EQ(first->GetChildAt(1)->GetName(), u"StaticText");

  auto* copy = new RGUISwitchWithText(true);
  root->AddChild(copy);
  ASSERT_TRUE(copy->LoadXml(first));
  // The row already has its switch and label when built, so loading must fill those two and not
  // add another pair.
  EXPECT_EQ(copy->GetChildCount(), 2);
  EXPECT_TRUE(copy->GetSwitch()->IsOn());
  EXPECT_EQ(std::u16string(copy->GetLabel()->GetText()), u"Autosave");
  EXPECT_EQ(Text(first), Text(copy->SaveXml()));
}

TEST_F(SwitchTest, SwitchWithTextMadeWithItsCommands) {
  struct Case {
    const char* name;
    // The two constructors differ in their number of arguments, so each case brings its own way to
    // build the row.
    std::function<RGUISwitchWithText*(RInput*)> make;
    std::vector<int> afterOn;  // a click turning it on, and the knob's glide
    std::vector<int> afterOff;
  };
  const Case cases[] = {
      {"on, off and finished",
       [](RInput* r) { return new RGUISwitchWithText(31, 32, 33, r, true); }, {31, 33},
       {31, 33, 32, 33}},
      {"on and off", [](RInput* r) { return new RGUISwitchWithText(31, 32, r, true); }, {31},
       {31, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    receiver->commands.clear();
    RGUISwitchWithText* row = c.make(receiver);
    EXPECT_EQ(row->ctControlType, 81);
    // Must stay zero, as a toggle command would be sent in place of the on and off commands.
    EXPECT_EQ(row->GetSwitch()->iToggleCommand, 0);
    row->SetSize(400, 50);
    row->SetPosition(0, 300);
    root->AddChild(row);
    Frame();
    // The frames that glide the knob to its end.
    auto glide = [&] {
      // More frames than the glide needs: a switch 100 wide and 50 high has 60 to travel at 4 per
      // tick, 15 ticks. The surplus also shows that the finished command comes once.
      for (int i = 0; i < 60; ++i) {
        Frame();
        // Ticks the switch itself as well, so the glide does not rest on the row passing its ticks
        // on. The delivery below hands over what this extra tick posted.
        row->GetSwitch()->Tick();
        RInput::DeliverQueuedMessages();
      }
    };
    Click(350, 310);
    glide();
    EXPECT_EQ(receiver->commands, c.afterOn);
    Click(350, 310);
    glide();
    // The receiver is cleared only at the start of a case, so this list also holds the commands of
    // the first click.
    EXPECT_EQ(receiver->commands, c.afterOff);
    root->RemoveChild(row);
    row->DeleteLater();
    DeleteQueuedControls();
  }
}
