// The check box and the radio button without a display: box and mark
// geometry, clicks driven through the input ring and the per-frame pass,
// disabled alpha, label placement and fitting, the stored form, the
// exported outline, and radio groups (plain siblings and node content
// children).
#include "gui/core/RGUICheckBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RPointerState.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "gui/core/RTextChangeInfo.h"

namespace {

constexpr RColorRGBA kNone{0, 0, 0, 0};
// Put into a parent's ctControlType, this makes a check box fit its label to that parent's width.
constexpr int kListView = 16;
// A parent of this type is resized along with its check box by FitToContent, and radio buttons
// below such parents form groups across them.
constexpr int kContentChild = 29;

// A container that ticks its children, as panels do.
class Root : public TestControl {
 public:
  bool IsTickIdle() const override { return false; }
  // The root's own pass comes first, then the children's, so one root->Tick() in a test brings the
  // whole tree up to date.
  bool Tick() override {
    const bool result = RGUIControl::Tick();
    TickChildren();
    return result;
  }
};

// One step of a user's script.
struct Step {
  // The coordinates are used by the four button kinds; a frame step leaves them at 0.
  enum Kind { kDown, kUp, kRightDown, kRightUp, kFrame } kind;
  float x = 0;
  float y = 0;
};
Step Down(float x, float y) { return {Step::kDown, x, y}; }
Step Up(float x, float y) { return {Step::kUp, x, y}; }
Step RightDown(float x, float y) { return {Step::kRightDown, x, y}; }
Step RightUp(float x, float y) { return {Step::kRightUp, x, y}; }
Step Frame() { return {Step::kFrame}; }
// A press and release at one point, then a frame.
std::vector<Step> Tap(float x, float y) { return {Down(x, y), Up(x, y), Frame()}; }

// Input takes the real route: Push puts an event into the ring and dispatches it to the app, whose
// handler passes it to root. Commands posted by a control are queued and reach the receiver when
// Run delivers them in a frame step.
class CheckBoxTest : public GuiTest {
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
    // Not a child of root, so it takes no part in layout or input and has to be released
    // separately. It records the command ids it receives.
    receiver = new TestControl();
    // Stands in for the application's event handling. The lambda uses root through this, so
    // TearDown clears it before root is released.
    app.onEvent = [this](const RInputEvent& event) {
      root->HandleInput(GetScreenRect(), 1.0f, &event, true);
    };
  }
  void TearDown() override {
    app.onEvent = nullptr;
    root->DeleteLater();
    receiver->DeleteLater();
    GuiTest::TearDown();
  }

  // A check box at (100, 50) of 200 x 40 in the root, posting id 7.
  template <typename T = RGUICheckBox>
  T* AddBox(float x = 100, float y = 50) {
    // The size of 200 x 40 is the constructor's default. The control is ticked once before it is
    // returned, so its geometry can be read straight away.
    auto* box = new T(7, receiver, true);
    box->SetPosition(x, y);
    root->AddChild(box);
    root->Tick();
    return box;
  }

  // Coordinates are those of the root. The stored pointer position is moved along with the event,
  // so that code reading either one sees the same point. The raw and the plain coordinates are
  // equal because no scaling is involved.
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

  void Run(const std::vector<Step>& script) {
    for (const Step& step : script) {
      switch (step.kind) {
        // 513 and 514 are press and release of the main button, 516 and 517 those of the right
        // one.
        case Step::kDown: Push(513, step.x, step.y); break;
        case Step::kUp: Push(514, step.x, step.y); break;
        case Step::kRightDown: Push(516, step.x, step.y); break;
        case Step::kRightUp: Push(517, step.x, step.y); break;
        case Step::kFrame:
          // The clock advances, the tree ticks, and then the queue is delivered, so a command
          // posted by the input or during the tick arrives within the same step. A script that
          // checks commands must therefore end with a frame.
          AdvanceClock(16);
          root->Tick();
          RInput::DeliverQueuedMessages();
          break;
      }
    }
  }

  Root* root = nullptr;
  TestControl* receiver = nullptr;
};

void ExpectPoint(const RPointF& p, float x, float y) {
  EXPECT_NEAR(p.x, x, 1e-4f);
  EXPECT_NEAR(p.y, y, 1e-4f);
}

// The tag's text, for comparing saved forms.
std::u16string Text(RXMLTag* tag) {
  // Takes ownership: the element is deleted here, so callers pass a pointer they no longer need.
  const std::u16string text = tag->ToString(true, true);
  delete tag;
  return text;
}

// The element made from a text.
RXMLTag Parse(const std::u16string& attributes) {
  RXMLTag tag(u"CheckBox");
  // Attributes are separated by semicolons because values contain commas:
  // "cTextColor=0,0,0,255;iTextHeight=12,5" yields two attributes.
  std::vector<std::u16string> parts;
  RStringUtils::Split(attributes, u";", parts, false);
  for (const std::u16string& part : parts) {
    // Each part needs an equals sign. Without one, find returns npos, npos + 1 wraps to 0, and the
    // whole part would become both name and value.
    const size_t eq = part.find(u'=');
    tag.SetAttribute(part.substr(0, eq), part.substr(eq + 1));
  }
  return tag;
}

}  // namespace

// ---------------------------------------------------------------------------
// Geometry of box and mark.

TEST_F(CheckBoxTest, BoxAndMarkFollowTheHeight) {
  struct Case {
    float w, h;
    float side, offset, frame, mark;
    RPointF a, b, c;
  };
  // The second case widens the control by half but raises its height by a quarter; the expected
  // values grow by a quarter, so a dependence on the width would show.
  const std::vector<Case> cases = {
      // The pinned case: the middle terms are (y + g) / 2 and (x + g) / 2.
      {200, 40, 32, 4, 2.56f, 3.2f, {10.4f, 18}, {18, 29.6f}, {29.6f, 10.4f}},
      {300, 50, 40, 5, 3.2f, 4, {13, 22.5f}, {22.5f, 37}, {37, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    RGUICheckBox* box = AddBox();
    box->SetSize(c.w, c.h);
    // The geometry is read after a tick, which does the layout for the new size.
    root->Tick();
    const RGUIShape& shape = box->box;
    EXPECT_EQ(shape.type, RGUIShape::kRoundRect);
    EXPECT_FLOAT_EQ(shape.fCornerRadiusLength, c.offset);
    EXPECT_EQ(shape.uCornerBitToRound, 0);
    ExpectPoint(shape.ptPosition, c.offset, c.offset);
    ExpectPoint(shape.ptSize, c.side, c.side);
    EXPECT_NEAR(shape.pathFrame.fLineWidth, c.frame, 1e-4f);
    EXPECT_FALSE(shape.bDoShadow);
    EXPECT_FALSE(shape.pathFill.bFill) << "the box is not filled";
    ASSERT_EQ(box->tick.vecPoints.size(), 3u);
    ExpectPoint(box->tick.vecPoints[0], c.a.x, c.a.y);
    ExpectPoint(box->tick.vecPoints[1], c.b.x, c.b.y);
    ExpectPoint(box->tick.vecPoints[2], c.c.x, c.c.y);
    EXPECT_NEAR(box->tick.fLineWidth, c.mark, 1e-4f);
    EXPECT_EQ(box->tick.cLineColor, box->GetColor());
  }
}

TEST_F(CheckBoxTest, ConstructionDefaults) {
  RGUICheckBox* box = AddBox();
  EXPECT_EQ(box->ctControlType, 4);
  EXPECT_EQ(box->iWidth, 200);
  EXPECT_EQ(box->iHeight, 40);
  EXPECT_TRUE(box->bShowFrame);
  EXPECT_FALSE(box->IsChecked());
  EXPECT_TRUE(box->bKeepMouseDownAfterLongPress);
  EXPECT_EQ(box->sCurrentResource, u"GUI/CheckBoxes/Default");
  EXPECT_EQ(box->GetTextColor(), SkinText());
  EXPECT_TRUE(box->box.pathFrame.IsVisible());
  EXPECT_FALSE(box->tick.IsVisible());

  // Constructed without an id and a receiver, a check box is its own receiver and has id 0, with
  // which a click posts nothing.
  RGUICheckBox own(false);
  EXPECT_EQ(own.commandReceiver, &own);
  EXPECT_EQ(own.iCommandId, 0);
}

// ---------------------------------------------------------------------------
// Clicks.

TEST_F(CheckBoxTest, ClicksToggleAndPost) {
  struct Case {
    const char* name;
    // Changes the fresh box before the script runs; the tick that follows lets the change take
    // effect.
    std::function<void(RGUICheckBox&)> setup;
    std::vector<Step> script;
    bool checked;
    std::vector<int> posted;
  };
  const auto none = [](RGUICheckBox&) {};
  const auto join = [](std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The box covers x 100 to 300 and y 50 to 90. So (120, 70) hits the square, (280, 70) the label
  // area, and (99, 70) misses by one unit. In the last case the left margin of 10 moves the
  // sensitive edge to 90: the press at 95 counts although it lies outside the box itself.
  const std::vector<Case> cases = {
      {"a tap on the box", none, Tap(120, 70), true, {7}},
      {"a tap on the label", none, Tap(280, 70), true, {7}},
      {"two taps", none, join(Tap(120, 70), Tap(120, 70)), false, {7, 7}},
      {"pressed elsewhere, released over it", none, {Down(50, 70), Up(120, 70), Frame()}, false,
       {}},
      {"pressed on it, released elsewhere", none, {Down(120, 70), Up(500, 300), Frame()}, false,
       {}},
      {"a tap just outside", none, Tap(99, 70), false, {}},
      {"the right button is consumed without effect", none,
       {RightDown(120, 70), RightUp(120, 70), Frame()}, false, {}},
      {"disabled", [](RGUICheckBox& b) { b.SetDisabled(true, true); }, Tap(120, 70), false, {}},
      {"hidden", [](RGUICheckBox& b) { b.SetVisible(false); }, Tap(120, 70), false, {}},
      {"no command id: toggles without posting", [](RGUICheckBox& b) { b.iCommandId = 0; },
       Tap(120, 70), true, {}},
      {"register-click margins take a press just outside",
       [](RGUICheckBox& b) { b.SetRegisterClickMargins({0, 10, 0, 0}); },
       {Down(95, 70), Up(105, 70), Frame()}, true, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUICheckBox* box = AddBox();
    c.setup(*box);
    root->Tick();
    // Drops whatever came in before the script, so that the comparison sees the script's own
    // commands.
    receiver->commands.clear();
    Run(c.script);
    EXPECT_EQ(box->IsChecked(), c.checked);
    EXPECT_EQ(receiver->commands, c.posted);
    // The mark follows the state at the next frame.
    EXPECT_EQ(box->tick.IsVisible(), c.checked && box->bVisible);
    // The next case puts its box at the same place with the same id. An old one left in the root
    // could take the tap or post a second 7, so it is removed and the deletion queue is emptied at
    // once.
    root->RemoveChild(box);
    box->DeleteLater();
    DeleteQueuedControls();
  }
}

// A disabled check box shows its parts at alpha 128 from the next tick,
// also after a new layout rebuilt its paths; enabled again they are opaque.
TEST_F(CheckBoxTest, DisabledAlpha) {
  RGUICheckBox* box = AddBox();
  box->SetChecked(true);
  root->Tick();
  // Reads the four parts afresh at each call: label, frame, shadow and mark, in this order.
  auto alphas = [box] {
    return std::vector<int>{box->label.GetAlpha(), box->box.pathFrame.GetAlpha(),
                            box->box.pathShadow.GetAlpha(), box->tick.GetAlpha()};
  };
  EXPECT_EQ(alphas(), std::vector<int>(4, 255));
  box->SetDisabled(true, true);
  // SetDisabled by itself leaves the parts as they are; the tick brings them to 128.
  EXPECT_EQ(alphas(), std::vector<int>(4, 255)) << "not before the tick";
  root->Tick();
  EXPECT_EQ(alphas(), std::vector<int>(4, 128));
  EXPECT_EQ(box->GetAlpha(), 128);
  // A new size makes the layout rebuild the paths, which must not bring them back at full alpha.
  box->SetSize(260, 50);
  root->Tick();
  EXPECT_EQ(alphas(), std::vector<int>(4, 128)) << "after a relayout";
  box->SetDisabled(false, true);
  root->Tick();
  EXPECT_EQ(alphas(), std::vector<int>(4, 255));
}

TEST_F(CheckBoxTest, SetCheckedVisibilityAndAlpha) {
  RGUICheckBox* box = AddBox();
  box->SetChecked(true);
  EXPECT_TRUE(box->IsChecked());
  // No tick in between: SetChecked shows the mark itself, whereas after a click the tests look at
  // it a frame later.
  EXPECT_TRUE(box->tick.IsVisible());
  // Hidden: the next layout cannot run, the shown parts go.
  box->SetVisible(false);
  // Again without a tick, so SetVisible(false) has to hide the parts directly.
  EXPECT_FALSE(box->box.pathFill.IsVisible());
  EXPECT_FALSE(box->label.IsVisible());
  // The mark too: a hidden box is not laid out again to take it away.
  EXPECT_FALSE(box->tick.IsVisible());
  // The checked state outlives hiding, and the mark returns with the next layout.
  box->SetVisible(true);
  root->Tick();
  EXPECT_TRUE(box->tick.IsVisible());
  EXPECT_TRUE(box->box.pathFrame.IsVisible());
  // Without a frame only the mark shows.
  box->bShowFrame = false;
  // bShowFrame is a plain field and writing it triggers nothing, so the new layout has to be asked
  // for.
  box->Invalidate();
  root->Tick();
  EXPECT_FALSE(box->box.pathFrame.IsVisible());
  EXPECT_TRUE(box->tick.IsVisible());

  // Alpha and colour are checked without a tick: both setters have to reach the existing mark and
  // frame at once.
  box->SetAlpha(90);
  EXPECT_EQ(box->GetAlpha(), 90);
  EXPECT_EQ(box->tick.GetAlpha(), 90);
  EXPECT_EQ(box->box.pathFrame.GetAlpha(), 90);

  const RColorRGBA red{200, 0, 0, 255};
  box->SetColor(red);
  EXPECT_EQ(box->GetColor(), red);
  EXPECT_EQ(box->tick.cLineColor, red);
  EXPECT_EQ(box->box.pathFrame.cLineColor, red);
}

// ---------------------------------------------------------------------------
// Label.

TEST_F(CheckBoxTest, LabelStandsRightOfTheBoxCentredInHeight) {
  RGUICheckBox* box = AddBox();
  box->SetText(u"Remember me");
  box->SetTextHeight(20);
  root->Tick();
  const float th = box->GetTextHeight();
  ASSERT_GT(th, 0);
  // The gap is a quarter of the text height or of the control's height, whichever is smaller. Text
  // height 20 gives 5, so the label starts at 40 + 5 = 45, the 40 being the square kept for the
  // box. Vertically it starts at 20 - 10 = 10, half the height less half the text height.
  const float gap = 0.25f * std::min(th, 40.0f);
  EXPECT_NEAR(box->label.GetX(), 40 + gap, 1e-4f);
  EXPECT_NEAR(box->label.GetY(), 20 - 10, 1e-4f);
  // SetText returns false when nothing changed.
  EXPECT_FALSE(box->SetText(u"Remember me")) << "the same text again";
  const float lw = box->GetLabelWidth();
  EXPECT_GT(lw, 0);
  // The width needed is the label, the square and the gap. With text height 20 that is the label
  // width + 40 + 5; text taller than the control would widen the square part instead.
  EXPECT_NEAR(box->GetContentWidth(), lw + std::max(40.0f, th) + 0.25f * std::min(40.0f, th),
              1e-3f);
}

// In a list view the label is fitted to the parent's width less the box and
// the gap; a parent narrower than the box gives height 0, never below.
TEST_F(CheckBoxTest, LabelFitsTheListViewWidth) {
  struct Case {
    float parentWidth;
    // A target width of the parent, or kNoTarget for none. When set, it takes the place of the
    // current width, as in the third case, where 150 counts and not 2000.
    float parentTarget;
    bool fitted;
  };
  const std::vector<Case> cases = {
      {150, kNoTarget, true},
      {2000, kNoTarget, false},
      {2000, 150, true},  // the target width counts when set
      {20, kNoTarget, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.parentWidth << " / " << c.parentTarget);
    auto* list = new Root();
    // The type is what makes the parent a list view for the label, so it is set before the first
    // tick.
    list->ctControlType = kListView;
    list->SetSize(c.parentWidth, 300);
    list->SetRawTargetWidth(c.parentTarget);
    root->AddChild(list);
    auto* box = new RGUICheckBox(true);
    list->AddChild(box);
    box->SetText(u"A label that is much too long for a narrow list");
    box->SetTextHeight(25);
    root->Tick();
    const float gap = 0.25f * std::min(box->GetTextHeight(), 40.0f);
    const float pw = IsTargetSet(c.parentTarget) ? c.parentTarget : c.parentWidth;
    // For a parent of 150 the box takes 40 and the gap at most 6.25, since the text height is at
    // most 25, which leaves at least 103.75. For a parent of 20 the difference is negative and is
    // clamped to 0.
    const float fw = std::max(0.0f, pw - (40 + gap));
    const float height = box->GetTextHeightAt(0);
    if (c.fitted) {
      EXPECT_LT(height, 25);
      EXPECT_GE(height, 0);
      // Half a unit of tolerance, because the fitted height determines the measured width only
      // approximately.
      EXPECT_LE(box->label.GetTextWidth(), fw + 0.5f);
    } else {
      EXPECT_FLOAT_EQ(height, 25);
    }
    root->RemoveChild(list);
    list->DeleteLater();
    DeleteQueuedControls();
  }
}

TEST_F(CheckBoxTest, FitLabelHeightNeverExceedsTheLimits) {
  RGUICheckBox* box = AddBox();
  box->SetText(u"Hi");
  // Two letters leave plenty of width, so the limit is the control's height of 40 or, in the next
  // check, the smaller argument.
  EXPECT_FLOAT_EQ(box->FitLabelHeight(1000), 40) << "capped by the height";
  EXPECT_FLOAT_EQ(box->FitLabelHeight(12), 12) << "capped by the argument";
  box->SetText(u"A rather long label for a two hundred unit box");
  // Here the width of 200 is the limit, and the text has to shrink below the full height to fit.
  const float h = box->FitLabelHeight(1000);
  EXPECT_LT(h, 40);
  EXPECT_GT(h, 0);
  // The square alone needs 40 of the width, so with 30 no room is left for text and the result is
  // 0 instead of a negative height.
  box->SetSize(30, 40);  // narrower than box and margin
  EXPECT_EQ(box->FitLabelHeight(1000), 0);
}

TEST_F(CheckBoxTest, FitToContentSizesItAndANodeContentParent) {
  auto* content = new Root();
  // This parent type is what makes FitToContent change the parent as well.
  content->ctControlType = kContentChild;
  content->SetSize(500, 500);
  // Both target widths are set to values unlike the result, so the test can tell that FitToContent
  // clears them.
  content->SetRawTargetWidth(700);
  root->AddChild(content);
  auto* box = new RGUICheckBox(true);
  content->AddChild(box);
  box->SetText(u"Done");
  box->SetRawTargetWidth(999);
  // The label is laid out first, so that the content width read next and the one FitToContent uses
  // agree.
  root->Tick();
  const float w = box->GetContentWidth();
  box->FitToContent();
  EXPECT_FLOAT_EQ(box->iWidth, w);
  EXPECT_FLOAT_EQ(box->iHeight, box->GetTextHeight());
  EXPECT_FALSE(IsTargetSet(box->RawTargetWidth()));
  EXPECT_FLOAT_EQ(content->iWidth, w);
  EXPECT_FALSE(IsTargetSet(content->RawTargetWidth()));
  // The parent is also marked for rebuilding, since its width has changed.
  EXPECT_TRUE(content->bNeedsRebuild);
}

TEST_F(CheckBoxTest, FormatChangeAppliesOnlyTheFlaggedParts) {
  RGUICheckBox* box = AddBox();
  box->SetText(u"Old");
  // The format carries four changes. Each call below names some of them by flags, and the others
  // must leave the box untouched.
  RSpriteTextFormat format;
  format.SetBold(true, 0, 1);
  format.SetItalic(true, 0, 1);
  format.SetTextHeight(31, 0, 1);
  format.SetFont(u"LiberationSerif", 0, 1);
  RTextChangeInfo change(u"New", format);
  // The second argument decides whether the text is taken too. With false the box keeps "Old"
  // although the change holds "New"; italic and font are not flagged and stay as they were.
  box->ApplyFormatChange(change, false, kChangeBold | kChangeTextHeight);
  EXPECT_TRUE(box->GetBold());
  EXPECT_FALSE(box->GetItalic());
  EXPECT_FLOAT_EQ(box->GetTextHeightAt(0), 31);
  EXPECT_EQ(std::u16string(box->GetFontName()), u"LiberationSans");
  EXPECT_EQ(std::u16string(box->GetText()), u"Old");
  // The remaining two parts and the text are taken now. Bold and height from the first call have
  // to survive, which the style check at the end confirms.
  box->ApplyFormatChange(change, true, kChangeFont | kChangeItalic);
  EXPECT_TRUE(box->GetItalic());
  EXPECT_EQ(std::u16string(box->GetFontName()), u"LiberationSerif");
  EXPECT_EQ(std::u16string(box->GetText()), u"New");

  // The caller owns the returned object.
  std::unique_ptr<RTextChangeInfo> info(box->GetTextChangeInfo());
  EXPECT_EQ(info->sText, u"New");
  const RFont::RFontStyleInfo style = box->GetFontStyleInfo();
  EXPECT_EQ(style.fontName, u"LiberationSerif");
  EXPECT_TRUE(style.bold);
  EXPECT_FLOAT_EQ(style.height, 31);
}

// ---------------------------------------------------------------------------
// Stored form.

TEST_F(CheckBoxTest, SaveLoadSaveGivesEqualElements) {
  RGUICheckBox* box = AddBox();
  // Contains the characters that XML has to escape, so the compared texts cover them as well.
  box->SetText(u"Keep <me> & \"quoted\"");
  box->SetChecked(true);
  box->SetColor({10, 120, 30, 255});
  box->bShowFrame = false;
  box->SetTextHeight(17.5f);
  box->SetBold(true);
  box->SetUnderline(true);
  box->SetFont(u"LiberationSerif");
  // SaveXml hands the element to the caller. It is read, then loaded into the copy, and finally
  // freed by Text in the last check.
  RXMLTag* first = box->SaveXml();
  EXPECT_EQ(first->GetName(), u"CheckBox");
  EXPECT_EQ(*first->GetAttribute(u"iTextHeight"), u"17.5");
  EXPECT_EQ(*first->GetAttribute(u"cCheckboxColor"), u"10,120,30,255");

  RGUICheckBox copy(true);
  ASSERT_TRUE(copy.LoadXml(first));
  EXPECT_TRUE(copy.IsChecked());
  EXPECT_FALSE(copy.bShowFrame);
  EXPECT_EQ(copy.GetColor(), RColorRGBA(10, 120, 30, 255)) << "the colour is read back";
  EXPECT_TRUE(copy.GetBold());
  EXPECT_FALSE(copy.GetItalic());
  EXPECT_TRUE(copy.GetUnderline());
  // Comparing the complete texts also covers the attributes that are not checked one by one, such
  // as the text height and the font.
  EXPECT_EQ(Text(first), Text(copy.SaveXml()));
}

TEST_F(CheckBoxTest, CopyTakesStateLabelAndFont) {
  RGUICheckBox* source = AddBox();
  source->SetText(u"Copied");
  source->SetChecked(true);
  source->bShowFrame = false;
  source->SetColor({1, 2, 3, 255});
  source->SetFont(u"LiberationSerif");
  // Placed at y = 200 so that the position too can be seen to change: after the assignment it is
  // the source's 50.
  RGUICheckBox* copy = AddBox(100, 200);
  *copy = *source;
  EXPECT_TRUE(copy->IsChecked());
  EXPECT_FALSE(copy->bShowFrame);
  EXPECT_EQ(copy->GetColor(), RColorRGBA(1, 2, 3, 255));
  EXPECT_EQ(std::u16string(copy->GetText()), u"Copied");
  EXPECT_EQ(std::u16string(copy->GetFontName()), u"LiberationSerif");
  EXPECT_EQ(copy->iRelativeY, 50) << "the common properties follow";
}

TEST_F(CheckBoxTest, AbsentAttributesTakeTheStoredFormDefaults) {
  RGUICheckBox box(true);
  const RColorRGBA constructed = box.GetColor();
  // The element holds the type alone, so each property checked below has to come from a default.
  RXMLTag tag = Parse(u"ctControlType=4");
  ASSERT_TRUE(box.LoadXml(&tag));
  EXPECT_FALSE(box.bShowFrame) << "a constructed box shows it, a loaded one not";
  EXPECT_FLOAT_EQ(box.GetTextHeightAt(0), 25);
  // The colour is the exception among the defaults: when absent it stays as constructed.
  EXPECT_EQ(box.GetColor(), constructed) << "older files keep today's colour";
  EXPECT_EQ(std::u16string(box.GetFontName()), u"LiberationSans");
  EXPECT_TRUE(box.bLoadedFromXml);
  // The skin's text colour stands in for an absent one; Day's (20, 20, 20)
  // is marked like a stored one.
  for (const auto& [skin, colour] : std::vector<std::pair<std::u16string, RColorRGBA>>{
           {u"Day", {20, 20, 20, 254}}, {u"Night", {240, 240, 240, 255}}}) {
    // The last pass leaves the Night skin set. The cases further down each name their own text
    // colour, so they do not take it from the skin.
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    RGUICheckBox skinned(true);
    ASSERT_TRUE(skinned.LoadXml(&tag));
    EXPECT_EQ(skinned.GetTextColor(), colour);
  }

  struct Case {
    const char16_t* attributes;
    RColorRGBA textColour;
    const char16_t* font;
    float height;
  };
  // Black, white and (20, 20, 20) come back with alpha 254, while (20, 20, 21) keeps 255, so the
  // match has to be exact. Of a stored font name the folder and the style ending are dropped:
  // "TTF/LiberationSansBold" becomes LiberationSans. A decimal comma is accepted, 12,5 being read
  // as 12.5, and a negative height gives way to the default of 25.
  const std::vector<Case> cases = {
      {u"cTextColor=0,0,0,255;sFont=TTF/LiberationSansBold", {0, 0, 0, 254}, u"LiberationSans",
       25},
      {u"cTextColor=255,255,255,255;sFont=FNT/LiberationSerifItalic", {255, 255, 255, 254},
       u"LiberationSerif", 25},
      {u"cTextColor=20,20,20,255;iTextHeight=12,5", {20, 20, 20, 254}, u"LiberationSans", 12.5f},
      {u"cTextColor=20,20,21,255;iTextHeight=-5", {20, 20, 21, 255}, u"LiberationSans", 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(RStringUtils::ToUTF8(c.attributes));
    RGUICheckBox loaded(true);
    RXMLTag t = Parse(c.attributes);
    ASSERT_TRUE(loaded.LoadXml(&t));
    EXPECT_EQ(loaded.GetTextColor(), c.textColour);
    EXPECT_EQ(std::u16string(loaded.GetFontName()), c.font);
    EXPECT_FLOAT_EQ(loaded.GetTextHeightAt(0), c.height);
  }
}

// The exported box lies where it is drawn: at the control's position plus
// the box offset, with no extra shift.
TEST_F(CheckBoxTest, ExportedBoxLiesWhereItIsDrawn) {
  RGUICheckBox* box = AddBox(100, 50);
  box->SetChecked(true);
  root->Tick();
  RXMLTag svg(u"svg");
  // Top 10, left 20. Two different offsets would show up if the export mixed up x and y.
  RRectF rect{10, 20, 610, 820};
  box->ExportSvg(rect, 1.0f, &svg);
  EXPECT_EQ(rect, (RRectF{10, 20, 610, 820})) << "the rectangle is restored";
  RXMLTag* polygon = svg.FindChild(u"polygon");
  ASSERT_NE(polygon, nullptr);
  // Stroked in the opaque frame colour, although the body has no fill.
  EXPECT_EQ(*polygon->GetAttribute(u"stroke"), box->GetColor().ToCSSString(true));
  EXPECT_EQ(*polygon->GetAttribute(u"fill"), u"none");
  std::vector<std::u16string> pairs;
  RStringUtils::Split(*polygon->GetAttribute(u"points"), u" ", pairs, false);
  // The bounds are taken from the points, which lie on the middle of the stroke, so the line width
  // does not enter into them.
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (const std::u16string& pair : pairs) {
    const size_t comma = pair.find(u',');
    const float x = static_cast<float>(RStringUtils::ToDoubleW(pair.substr(0, comma)));
    const float y = static_cast<float>(RStringUtils::ToDoubleW(pair.substr(comma + 1)));
    minX = std::min(minX, x), minY = std::min(minY, y);
    maxX = std::max(maxX, x), maxY = std::max(maxY, y);
  }
  // Left of the rectangle, position of the control and offset of the box: 20 + 100 + 4 = 124. The
  // far edge adds the side of 32 and gives 156. Vertically the same sum runs from 64 to 96.
  EXPECT_NEAR(minX, 20 + 100 + 4, 0.01f);
  EXPECT_NEAR(minY, 10 + 50 + 4, 0.01f);
  EXPECT_NEAR(maxX, 20 + 100 + 36, 0.01f);
  EXPECT_NEAR(maxY, 10 + 50 + 36, 0.01f);
  // The mark is a path through its three points.
  RXMLTag* mark = svg.FindChild(u"path");
  // The mark's middle point (18, 29.6) lands at x = 20 + 100 + 18 = 138 and y = 10 + 50 + 29.6 =
  // 89.6, which the exported text gives as 89.59.
  ASSERT_NE(mark, nullptr);
  EXPECT_NE(mark->GetAttribute(u"d")->find(u"L138 89.59"), std::u16string::npos)
      << RStringUtils::ToUTF8(*mark->GetAttribute(u"d"));

  // Unchecked: no mark.
  box->SetChecked(false);
  root->Tick();
  RXMLTag plain(u"svg");
  box->ExportSvg(rect, 1.0f, &plain);
  // The label is empty here, so a path in this element could come from the mark alone.
  EXPECT_EQ(plain.FindChild(u"path"), nullptr);
}

// ---------------------------------------------------------------------------
// Radio buttons.

TEST_F(CheckBoxTest, RadioButtonIsACheckBoxWithARoundMark) {
  RGUIRadioButton* radio = AddBox<RGUIRadioButton>();
  EXPECT_EQ(radio->ctControlType, 6);
  EXPECT_TRUE(radio->IsRadioButton());
  EXPECT_EQ(radio->sCurrentResource, u"GUI/RadioButtons/Default");
  // Create returns a control that the caller has to delete.
  std::unique_ptr<RGUIControl> made(RGUIRadioButton::Create(true));
  EXPECT_EQ(made->ctControlType, 6);
  EXPECT_EQ(made->iWidth, 200);

  radio->SetChecked(true);
  root->Tick();
  EXPECT_EQ(radio->box.type, RGUIShape::kEllipse);
  ExpectPoint(radio->box.ptPosition, 4, 4);
  ExpectPoint(radio->box.ptSize, 32, 32);
  EXPECT_NEAR(radio->box.pathFrame.fLineWidth, 2.56f, 1e-4f);
  EXPECT_FALSE(radio->box.bDoShadow) << "no grey disc inside the ring";
  // The dot: centred on the box, radius 8, filled with the colour.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  // The dot is stored as a list of points, so its extent is measured. The ring's centre is at 4 +
  // 16 = 20 and the radius is 8, a quarter of the side, which gives 12 to 28 both ways.
  for (const RPointF& p : radio->tick.vecPoints) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  EXPECT_NEAR(minX, 12, 0.01f);
  EXPECT_NEAR(maxX, 28, 0.01f);
  EXPECT_NEAR(minY, 12, 0.01f);
  EXPECT_NEAR(maxY, 28, 0.01f);
  EXPECT_TRUE(radio->tick.bFill);
  EXPECT_EQ(radio->tick.cFillColor, radio->GetColor());
  EXPECT_NEAR(radio->tick.fLineWidth, 3.2f, 1e-4f);
  EXPECT_TRUE(radio->tick.IsVisible());
}

// A click checks a radio button once and posts its id once; a click on a
// checked one does nothing; the group is the same parent and relationship.
TEST_F(CheckBoxTest, RadioGroupOfSiblings) {
  // These share id 7, so the recorded commands tell how many were posted, not by which button. The
  // first two also share the default relationship and form one group.
  RGUIRadioButton* a = AddBox<RGUIRadioButton>(100, 50);
  RGUIRadioButton* b = AddBox<RGUIRadioButton>(100, 100);
  RGUIRadioButton* other = AddBox<RGUIRadioButton>(100, 150);
  RGUICheckBox* plain = AddBox<RGUICheckBox>(100, 200);
  other->ApplyParentRelationship(3);
  a->SetChecked(true);
  other->SetChecked(true);
  plain->SetChecked(true);
  // Start from an empty list, so that what follows counts the taps alone.
  receiver->commands.clear();

  // The second button covers y 100 to 140. Its tap clears the first one, and the single 7 shows
  // that the cleared button posts nothing.
  Run(Tap(120, 120));  // b
  EXPECT_TRUE(b->IsChecked());
  EXPECT_FALSE(a->IsChecked());
  EXPECT_TRUE(other->IsChecked()) << "another relationship is another group";
  EXPECT_TRUE(plain->IsChecked()) << "check boxes are not radio buttons";
  EXPECT_EQ(receiver->commands, std::vector<int>{7});

  Run(Tap(120, 120));  // b again: already checked
  EXPECT_TRUE(b->IsChecked());
  EXPECT_EQ(receiver->commands, std::vector<int>{7});

  // Setting the state from code clears the rest of the group just as a click does.
  a->SetChecked(true);
  EXPECT_FALSE(b->IsChecked());
  EXPECT_EQ(receiver->commands, std::vector<int>{7}) << "SetChecked posts nothing";
}

// Radio buttons that are each the only child of a node's content child
// (type 29) group across the content children with the same relationship;
// an empty content child among them is skipped.
TEST_F(CheckBoxTest, RadioGroupAcrossNodeContentChildren) {
  auto* node = new Root();
  node->SetSize(800, 600);
  root->AddChild(node);
  // Makes one content child with the given relationship below the node. It is this container, not
  // the radio button in it, that carries the relationship.
  auto content = [node](int relationship) {
    auto* c = new Root();
    c->ctControlType = kContentChild;
    c->SetSize(200, 40);
    node->AddChild(c);
    c->parentRelationship = relationship;
    return c;
  };
  std::vector<RGUIRadioButton*> radios;
  // Buttons 0, 1 and 3 end up in one group, button 2 in another.
  for (int relationship : {0, 0, 1, 0}) {
    auto* radio = new RGUIRadioButton(true);
    content(relationship)->AddChild(radio);
    radios.push_back(radio);
  }
  content(0);  // empty
  auto* shared = content(0);  // two children: the first one stands for it
  auto* inShared = new RGUIRadioButton(true);
  shared->AddChild(inShared);
  shared->AddChild(new TestControl());
  // Checked without touching the group.
  inShared->RGUICheckBox::SetChecked(true);
  // The qualified call bypasses the radio button's own SetChecked, so several buttons of one group
  // can be checked at the same time.
  for (RGUIRadioButton* r : radios) r->RGUICheckBox::SetChecked(true);

  // Button 0 is cleared first, again without the group, so that the next call is a real change
  // from unchecked to checked and has to clear the others.
  radios[0]->RGUICheckBox::SetChecked(false);
  radios[0]->SetChecked(true);
  EXPECT_TRUE(radios[0]->IsChecked());
  EXPECT_FALSE(radios[1]->IsChecked());
  EXPECT_TRUE(radios[2]->IsChecked()) << "another relationship";
  EXPECT_FALSE(radios[3]->IsChecked());
  EXPECT_FALSE(inShared->IsChecked()) << "a content child stands by its first child";

  // The only content child of a node: no group.
  auto* lone = new Root();
  root->AddChild(lone);
  auto* loneContent = new Root();
  loneContent->ctControlType = kContentChild;
  lone->AddChild(loneContent);
  auto* loneRadio = new RGUIRadioButton(true);
  loneContent->AddChild(loneRadio);
  // With no sibling content to look through, checking must still work, and the group below the
  // other node stays as it was.
  loneRadio->SetChecked(true);
  EXPECT_TRUE(loneRadio->IsChecked());
  EXPECT_TRUE(radios[0]->IsChecked());
}

TEST_F(CheckBoxTest, RadioSaveLoadSave) {
  RGUIRadioButton* radio = AddBox<RGUIRadioButton>();
  radio->SetText(u"Option");
  radio->SetChecked(true);
  RXMLTag* first = radio->SaveXml();
  EXPECT_EQ(first->GetName(), u"RadioButton");
  // The copy has no parent, so loading its checked state has no group to act on.
  RGUIRadioButton copy(true);
  ASSERT_TRUE(copy.LoadXml(first));
  EXPECT_TRUE(copy.IsChecked());
  // Both elements are freed here, the first after it has served for loading.
  EXPECT_EQ(Text(first), Text(copy.SaveXml()));
}
