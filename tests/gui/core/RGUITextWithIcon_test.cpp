// The label with an icon without a display: icon paths and skin colours,
// the automatic layout (icon size, fitted text height, placement, content
// alignment, state picture), input in the icon column, content widths and
// the XML form.
#include "gui/core/RGUITextWithIcon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RXMLTag.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RPointerState.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RSpriteTextSingleline.h"

namespace {

// A picture path with no colour of its own, so the control tints it with the skin's text colour.
// Both pictures come from the 64x64 set, which is where the 64 in the expected boxes below comes
// from.
const std::u16string kStar = u"Icons/Simple/64x64/Star";
// The colour is part of the path: 0x141414FF reads as red, green, blue and alpha, and 0x14 is 20,
// so GetIconColor must report 20, 20, 20, 255.
const std::u16string kPencil = u"Icons/Simple/64x64/Pencil1?Diffuse=0x141414FF";

// Opens up the sprites that the control keeps to its subclasses, so the tests can compare their
// boxes and visibility directly.
class TextIcon : public RGUITextWithIcon {
 public:
  explicit TextIcon(bool useDpi = true) : RGUITextWithIcon(useDpi) {}
  TextIcon(int press, int move, int release, int longPress, int iconPress, int iconRelease,
           RInput* receiver)
      : RGUITextWithIcon(press, move, release, longPress, iconPress, iconRelease, receiver, true) {}
  using RGUITextWithIcon::sprIcon;
  using RGUITextWithIcon::sprState;
  using RGUITextWithIcon::sprText;
};

// Stands in as the command receiver and notes what arrives, in order. Entry i of both lists
// belongs to the same command.
class Recorder : public RInput {
 public:
  bool OnCommand(int id, RGUIControl*, void* data1, void*) override {
    ids.push_back(id);
    // Keeps just whether data1 was set, not the pointer, so nothing here depends on how long that
    // data lives. Icon commands come without it, the text's commands with it.
    withData.push_back(data1 != nullptr);
    return true;
  }
  std::vector<int> ids;
  std::vector<bool> withData;
};

// A parent that passes its tick on to its children. One Tick on it therefore lays out a control
// added to it, and the input test needs no Update of its own. It reports itself as not idle.
class View : public TestControl {
 public:
  bool IsTickIdle() const override { return false; }
  bool Tick() override {
    TestControl::Tick();
    TickChildren();
    return false;
  }
};

class TextWithIconTest : public GuiTest {
 protected:
  // Pictures and fonts are loaded once for the whole suite and shared by its tests. Shutdown comes
  // first so that entries left by an earlier suite in the same process do not mix with these, and
  // the fallback ranges are set up after the fonts are listed.
  static void SetUpTestSuite() {
    RAnimation::Shutdown();
    RAnimation::EnumerateAnimations(u"");
    RAnimation::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
  }
  static void TearDownTestSuite() { RAnimation::Shutdown(); }

  void SetUp() override {
    GuiTest::SetUp();
    // The colour manager is a single shared object, so a skin chosen by one test would otherwise
    // carry over into the next. It is set after the base class has done its own setup.
    RGUIColorManager::GetInstance().SetSkin(u"Day");
    SetActiveTouchCount(1);
  }

  // A laid-out control of the size.
  static std::unique_ptr<TextIcon> Make(float w, float h, const char16_t* text,
                                        const std::u16string& icon, int position, int alignH) {
    // The content, alignment and size are set first and Update runs last, because Update does the
    // layout that places the sprites. A test that changes the returned control and then looks at
    // its sprites has to call Update again.
    auto c = std::make_unique<TextIcon>();
    c->SetFade(false);
    c->SetText(text);
    // With an empty icon path the setter is skipped altogether, so the control has no icon and the
    // position argument has no effect.
    if (!icon.empty()) c->SetIconWithPosition(icon, position);
    c->SetContentAlignH(alignH);
    c->SetSize(w, h);
    c->Update();
    return c;
  }
};

// ---------------------------------------------------------------------------
// Icon paths and colours.

TEST_F(TextWithIconTest, ConstructionAndCommands) {
  Recorder receiver;
  TextIcon c(1, 2, 3, 4, 5, 6, &receiver);
  EXPECT_EQ(c.ctControlType, 36);
  EXPECT_TRUE(c.IsTextWithIcon());
  // Packs the four ids into one number, 1 * 1000 + 2 * 100 + 3 * 10 + 4 = 1234, so two swapped
  // constructor arguments change the result.
  EXPECT_EQ(
      c.iPressCommand * 1000 + c.iMoveCommand * 100 + c.iReleaseCommand * 10 + c.iLongPressCommand,
      1234);
  EXPECT_EQ(c.iIconPressCommand, 5);
  EXPECT_EQ(c.iIconReleaseCommand, 6);
  EXPECT_EQ(c.pCommandReceiver, &receiver);
  EXPECT_FALSE(c.HasIcon());
  EXPECT_EQ(c.GetIconShape(), nullptr);
  // Create hands over a raw pointer that the caller must delete. Its argument is the DPI switch,
  // as the last check shows.
  std::unique_ptr<RGUIControl> made(RGUITextWithIcon::Create(false));
  EXPECT_EQ(made->ctControlType, 36);
  EXPECT_FALSE(made->bUseDPI);
}

TEST_F(TextWithIconTest, IconPathKeepsTheQueryAndReportsTheColour) {
  TextIcon c;
  c.SetIcon(kPencil);
  EXPECT_EQ(c.GetIconName(), kPencil);
  EXPECT_EQ(c.GetIconPath(), kPencil);
  EXPECT_EQ(c.GetIconColor(), RColorRGBA(20, 20, 20, 255));
  EXPECT_EQ(c.GetIconPosition(), 0);
  EXPECT_TRUE(c.HasIcon());
  // Hidden until the layout places it.
  EXPECT_FALSE(c.sprIcon.IsVisible());
  c.SetSize(100, 100);
  c.Update();
  EXPECT_TRUE(c.sprIcon.IsVisible());

  // A picture that cannot be found leaves the control without an icon and with an empty path, yet
  // the position passed along with it is still stored.
  c.SetIconWithPosition(u"Icons/Simple/64x64/NoSuchIcon", 2);
  EXPECT_FALSE(c.HasIcon());
  EXPECT_EQ(c.GetIconPath(), u"");
  EXPECT_EQ(c.GetIconPosition(), 2);
  c.SetIconPosition(3);
  EXPECT_EQ(c.GetIconPosition(), 3);

  c.SetStateIconWithPosition(kStar, 3);
  EXPECT_EQ(c.GetStateIconName(), kStar);
  // rfind with start 0 is a "starts with" test. The name stays as given, while the path has the
  // colour in use appended, whose digits depend on the skin and are not compared here.
  EXPECT_EQ(c.GetStateIconPath().rfind(kStar + u"?Diffuse=0x", 0), 0u);
  // Changing the picture alone must keep the position 3 set before it, which the saved attribute
  // confirms below.
  c.SetStateIcon(u"Icons/Simple/64x64/Home");
  EXPECT_EQ(c.GetStateIconName(), u"Icons/Simple/64x64/Home");
  std::unique_ptr<RXMLTag> tag(c.SaveXml());
  EXPECT_EQ(tag->GetAttributeInt(u"statePosition", 0), 3);
}

TEST_F(TextWithIconTest, OnlyIconsWithoutTheirOwnColourFollowTheSkin) {
  TextIcon own;
  own.SetIcon(kPencil);
  TextIcon plain;
  plain.SetIcon(kStar);
  // The alpha is held apart from the colour: after setting 90, GetIconColor must still equal the
  // plain skin text colour in the loop below.
  plain.SetIconAlpha(90);
  EXPECT_EQ(plain.GetIconAlpha(), 90);
  // Night comes first so that the skin really changes from the Day of SetUp, and Day follows to
  // show that the colour also changes back. ApplySkin is called after each switch to bring the
  // controls up to date.
  for (const char16_t* skin : {u"Night", u"Day"}) {
    RGUIColorManager::GetInstance().SetSkin(skin);
    own.ApplySkin();
    plain.ApplySkin();
    EXPECT_EQ(own.GetIconColor(), RColorRGBA(20, 20, 20, 255));
    EXPECT_EQ(plain.GetIconColor(), SkinText());
    EXPECT_EQ(plain.GetTextColor(), SkinText());
    EXPECT_EQ(plain.GetIconPath(), kStar + u"?Diffuse=" + SkinText().ToHexString(u"0x", true));
  }
}

// ---------------------------------------------------------------------------
// Layout with an icon.

struct Box {
  float x, y, w, h;
};

// One row of the layout table. Positions put the icon above (0), left (1), below (2) or right (3)
// of the text. Alignment 1 centres the content, 2 moves it to the right edge, and 0 and 3 keep it
// at the left.
struct IconLayoutCase {
  const char* name;
  float W, H;
  const char16_t* text;
  int position;
  int alignH;
  // Runs after the text is set but before the icon and the size. A setup that adds a shape also
  // decides the position, since the loop then leaves the star out.
  std::function<void(TextIcon&)> setup;
  // Expected icon and text boxes (text w = the text's width, h = its height)
  // from the text width the control reports.
  std::function<void(float tw, Box& icon, Box& text)> expect;
};

TEST_F(TextWithIconTest, IconSizeTextHeightAndPlacement) {
  const auto none = [](TextIcon&) {};
  const float third = 125.0f / 3;  // 2/3 of 100 less the gap 25
  const std::vector<IconLayoutCase> cases = {
      {"beside, centred", 300, 90, u"Ab", 1, 1, none,
       [](float tw, Box& i, Box& t) {
         // The centred block is 64 of icon, 2 of spacing and the text. Both parts are centred
         // vertically on their own: (90 - 64) / 2 = 13 for the icon and (90 - 50) / 2 = 20 for the
         // text.
         i = {(300 - (66 + tw)) / 2, 13, 64, 64};
         t = {i.x + 70, 20, tw, 50};
       }},
      {"on the right, centred", 300, 90, u"Ab", 3, 1, none,
       [](float tw, Box& i, Box& t) {
         // The mirror image of the row before: the text leads the block and the icon follows 2
         // units after its end.
         t = {(300 - (66 + tw)) / 2, 20, tw, 50};
         i = {t.x + tw + 2, 13, 64, 64};
       }},
      {"above, centred: at most 2/3 of the height less the gap", 100, 100, u"A", 0, 1, none,
       [third](float tw, Box& i, Box& t) {
         // The gap of 25 is split into 12.5 above and below. Between them stand the icon of 41.67,
         // 2 units and the text of 100 - 66.67 - 2 = 31.33, which together fill the remaining 75.
         i = {50 - third / 2, 12.5f, third, third};
         t = {50 - tw / 2, 12.5f + third + 2, tw, 100 - (third + 25) - 2};
       }},
      {"position 4 lays out as 0", 100, 100, u"A", 4, 1, none,
       [third](float tw, Box& i, Box& t) {
         i = {50 - third / 2, 12.5f, third, third};
         t = {50 - tw / 2, 12.5f + third + 2, tw, 100 - (third + 25) - 2};
       }},
      {"below, centred", 100, 100, u"A", 2, 1, none,
       [third](float tw, Box& i, Box& t) {
         // Same sizes as with the icon above, in reverse order: the text starts at 12.5 and the
         // icon 2 units under its lower edge.
         const float th = 100 - (third + 25) - 2;
         t = {50 - tw / 2, 12.5f, tw, th};
         i = {50 - third / 2, 12.5f + th + 2, third, third};
       }},
      {"beside, content alignment 0: the left edge", 300, 90, u"Ab", 1, 0, none,
       [](float tw, Box& i, Box& t) {
         i = {0, 13, 64, 64};
         t = {70, 20, tw, 50};
       }},
      {"beside, content alignment 3: the left edge", 300, 90, u"Ab", 1, 3, none,
       [](float tw, Box& i, Box& t) {
         i = {0, 13, 64, 64};
         t = {70, 20, tw, 50};
       }},
      {"beside, content alignment 2: the right edge", 300, 90, u"Ab", 1, 2, none,
       [](float tw, Box& i, Box& t) {
         i = {300 - (66 + tw), 13, 64, 64};
         t = {i.x + 70, 20, tw, 50};
       }},
      {"beside without text: the whole width less the gap", 60, 200, u"", 1, 0, none,
       [](float, Box& i, Box& t) {
         // The gap is a quarter of the shorter side, 60 / 4 = 15, which leaves 60 - 15 = 45 for
         // the icon. It is centred vertically at (200 - 45) / 2 = 77.5.
         i = {0, 77.5f, 45, 45};
         // A placeholder: the loop skips the text checks when the control has no text.
         t = {0, 0, 0, 0};
       }},
      {"a fixed size, gap a fifth of its height", 200, 100, u"Ab", 1, 1,
       [](TextIcon& c) { c.SetFixedIconSize(30, 20); },
       [](float tw, Box& i, Box& t) {
         // The fixed size is used as given, so the block is 30 + 2 plus the text. The icon is
         // centred at (100 - 20) / 2 = 40 and the text, 60 high, at 20.
         i = {(200 - (32 + tw)) / 2, 40, 30, 20};
         t = {i.x + 36, 20, tw, 60};
       }},
      {"a shape alone is 64 units", 200, 200, u"", 0, 1,
       [](TextIcon& c) {
         c.SetIconShape(0, {200, 0, 0, 255}, {0, 0, 0, 255}, {90, 90, 90, 255},
                        {150, 255, 255, 255}, true, 2, 10, 0, 0);
       },
       [](float, Box& i, Box& t) {
         // Across, (200 - 64) / 2 = 68. Down, the result is 67, which is (200 - (64 + 2)) / 2, so
         // the 2 units of spacing count although there is no text.
         i = {68, 67, 64, 64};
         t = {0, 0, 0, 0};
       }},
      {"a manual text height stays", 300, 90, u"Ab", 1, 0, [](TextIcon& c) { c.SetTextHeight(18); },
       [](float tw, Box& i, Box& t) {
         i = {0, 13, 64, 64};
         // The height of 18 set by hand replaces the automatic 50 of the first row, and the text
         // is centred with it: (90 - 18) / 2 = 36.
         t = {70, 36, tw, 18};
       }},
  };
  for (const IconLayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto control = std::make_unique<TextIcon>();
    control->SetText(c.text);
    c.setup(*control);
    // The star and the table's position are used where setup gave no shape.
    if (!control->GetIconShape()) control->SetIconWithPosition(kStar, c.position);
    control->SetContentAlignH(c.alignH);
    control->SetSize(c.W, c.H);
    control->Update();
    Box icon{}, text{};
    // The text width depends on the font, so it is read back after the layout and the expected
    // boxes are built from it instead of from fixed numbers.
    c.expect(control->GetTextWidth(0), icon, text);
    const RSprite& i = control->sprIcon;
    if (control->GetIconShape() == nullptr) {
      EXPECT_NEAR(i.GetX(), icon.x, 1e-3);
      EXPECT_NEAR(i.GetY(), icon.y, 1e-3);
      EXPECT_NEAR(i.GetWidth(), icon.w, 1e-3);
      EXPECT_NEAR(i.GetHeight(), icon.h, 1e-3);
    } else {
      // The shape lies one unit inside the icon's box.
      const RGUIShape& shape = *control->GetIconShape();
      EXPECT_NEAR(shape.ptPosition.x, icon.x + 1, 1e-3);
      EXPECT_NEAR(shape.ptPosition.y, icon.y + 1, 1e-3);
      EXPECT_NEAR(shape.ptSize.x, icon.w - 2, 1e-3);
      EXPECT_NEAR(shape.ptSize.y, icon.h - 2, 1e-3);
    }
    if (control->HasText()) {
      EXPECT_NEAR(control->sprText->GetX(), text.x, 1e-3);
      EXPECT_NEAR(control->sprText->GetY(), text.y, 1e-3);
      EXPECT_NEAR(control->GetTextHeight(), text.h, 1e-3);
    }
  }
}

TEST_F(TextWithIconTest, BesideWithTextTheIconTakesAThirdOfTheWidth) {
  auto with = Make(60, 200, u"A", kStar, 1, 0);
  EXPECT_FLOAT_EQ(with->sprIcon.GetWidth(), 5);  // 60 / 3 - 15
  auto without = Make(60, 200, u"", kStar, 1, 0);
  EXPECT_FLOAT_EQ(without->sprIcon.GetWidth(), 45);  // 60 - 15
  // The text is fitted into what is left: 60 - (5 + 15) less 6 units.
  EXPECT_LE(with->GetTextWidth(0), 34.01f);
  // The lower bound matters as much as the upper one: the text has to fill the 34 units it was
  // given, not merely stay below them.
  EXPECT_GT(with->GetTextWidth(0), 33.0f);
}

TEST_F(TextWithIconTest, PictureSizesFollowTheDpiOfEachAxis) {
  // Sizes are neutral at 150 dpi. At 300 across and 150 down, the 64 x 64 picture becomes 128 x 64
  // units, and limiting its width must scale the height with it: 64 * 77.5 / 128 = 38.75.
  SetDpi(300, 150);
  auto c = Make(300, 90, u"Ab", kStar, 1, 0);
  // 128 x 64 from the picture, limited to 300 / 3 - 22.5 wide.
  EXPECT_FLOAT_EQ(c->sprIcon.GetWidth(), 77.5f);
  EXPECT_FLOAT_EQ(c->sprIcon.GetHeight(), 64 * 77.5f / 128);
}

TEST_F(TextWithIconTest, TextOnlyLayoutHeightAndAlignment) {
  struct Case {
    const char* name;
    float W, H;
    int alignH;
    float height;  // expected text height; < 0: fitted to W - 20
  } cases[] = {
      {"left", 200, 80, 0, 40},
      {"alignment 3 is left too", 200, 80, 3, 40},
      {"centred", 200, 80, 1, 40},
      {"right", 200, 80, 2, 40},
      {"low: the height less 10", 200, 50, 0, 40},
      {"too wide: fitted to the width less 20", 60, 80, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto control = Make(c.W, c.H, u"Abcd", u"", 0, c.alignH);
    const float tw = control->GetTextWidth(0);
    const float th = control->GetTextHeight();
    if (c.height >= 0) {
      EXPECT_FLOAT_EQ(th, c.height);
    } else {
      // Fitting shrinks the font until the text is about 60 - 20 = 40 wide, so its height must
      // drop below the 40 it has in a wide control. The tolerance is 0.5 because the width follows
      // from the font size.
      EXPECT_NEAR(tw, c.W - 20, 0.5f);
      EXPECT_LT(th, 40);
    }
    // The expected left edge: half of the free width when centred, all of it when right aligned,
    // and 0 for alignments 0 and 3.
    const float x = c.alignH == 1 ? (c.W - tw) / 2 : c.alignH == 2 ? c.W - tw : 0;
    EXPECT_NEAR(control->sprText->GetX(), x, 1e-3);
    EXPECT_NEAR(control->sprText->GetY(), c.H / 2 - th / 2, 1e-3);
  }
}

// Each layout subtracts fixed paddings from the size, and here the paddings are larger than the
// control. For example, a width of 10 less 20 would be -10, which has to end up as 0.
TEST_F(TextWithIconTest, ControlsSmallerThanTheirPaddingsGetNoNegativeSizes) {
  struct Case {
    const char* name;
    float W, H;
    const char16_t* text;
    std::u16string icon;
    int position;
  } cases[] = {
      {"text only, narrower than 20 units", 10, 60, u"Abc", u"", 0},
      {"text only, lower than 10 units", 200, 6, u"Abc", u"", 0},
      {"beside an icon, narrower than the icon and gap", 4, 60, u"Abc", kStar, 1},
      {"above an icon in no room at all", 0, 0, u"Abc", kStar, 0},
      {"an icon in no room at all", 0, 0, u"", kStar, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto control = Make(c.W, c.H, c.text, c.icon, c.position, 1);
    EXPECT_GE(control->GetTextHeight(), 0);
    EXPECT_GE(control->sprText->GetWidth(), 0);
    EXPECT_GE(control->sprText->GetHeight(), 0);
    EXPECT_GE(control->sprIcon.GetWidth(), 0);
    EXPECT_GE(control->sprIcon.GetHeight(), 0);
    EXPECT_GE(control->GetIconWidth(), 0);
    // Fitting text into a width of zero invites a division by zero, so the position is also
    // checked for infinity and NaN.
    EXPECT_TRUE(std::isfinite(control->sprText->GetX()));
  }
  auto narrow = Make(10, 60, u"Abc", u"", 0, 1);
  EXPECT_EQ(narrow->GetTextHeight(), 0);
}

// The state picture is a square of half the control's height. On a low control with text its
// position picks an edge: top centre is (200 - 30) / 2 = 85 across, right is 200 - 30 = 170. On a
// high control, or one without text, it stands a tenth of the width in, at 20, with its lower edge
// on the bottom. It gets its box even when it is hidden for covering the text.
TEST_F(TextWithIconTest, StatePictureOnLowAndHighControls) {
  struct Case {
    const char* name;
    float W, H;
    const char16_t* text;
    int alignH;
    int statePosition;
    Box box;
    bool shown;
  } cases[] = {
      {"low, top centre", 200, 60, u"Ab", 0, 0, {85, 0, 30, 30}, true},
      {"low, -1 as the top centre", 200, 60, u"Ab", 0, -1, {85, 0, 30, 30}, true},
      {"low, left: over the text, hidden", 200, 60, u"Ab", 0, 1, {0, 15, 30, 30}, false},
      {"low, bottom centre", 200, 60, u"Ab", 0, 2, {85, 30, 30, 30}, true},
      {"low, right", 200, 60, u"Ab", 0, 3, {170, 15, 30, 30}, true},
      {"high: a tenth in, on the bottom, over the text",
       200,
       100,
       u"Ab",
       0,
       3,
       {20, 50, 50, 50},
       false},
      {"high, text on the right", 200, 100, u"Ab", 2, 3, {20, 50, 50, 50}, true},
      {"low without text: as a high one", 200, 60, u"", 0, 3, {20, 30, 30, 30}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto control = std::make_unique<TextIcon>();
    control->SetText(c.text);
    control->SetStateIconWithPosition(kStar, c.statePosition);
    control->SetContentAlignH(c.alignH);
    control->SetSize(c.W, c.H);
    control->Update();
    const RSprite& state = control->sprState;
    EXPECT_NEAR(state.GetX(), c.box.x, 1e-3);
    EXPECT_NEAR(state.GetY(), c.box.y, 1e-3);
    EXPECT_NEAR(state.GetWidth(), c.box.w, 1e-3);
    EXPECT_NEAR(state.GetHeight(), c.box.h, 1e-3);
    EXPECT_EQ(state.IsVisible(), c.shown);
  }
  // Over the icon it hides as well; clear of it, it shows.
  for (int alignH : {1, 2}) {
    // Alignment 1 centres the icon, where it meets the state picture, and alignment 2 moves it out
    // of the way to the right edge.
    auto control = Make(200, 100, u"", kStar, 0, alignH);
    control->SetStateIcon(kStar);
    // Make has already laid the control out, so a second Update is needed to place the new state
    // picture and decide whether it shows.
    control->Update();
    EXPECT_EQ(control->sprState.IsVisible(), alignH == 2);
  }
}

// ---------------------------------------------------------------------------
// Sizes reported to containers.

TEST_F(TextWithIconTest, ContentWidthByWhatIsShown) {
  // The width a container should reserve. Beside a text it is icon + 10 + text, and a state
  // picture adds one more icon width. No Update follows SetStateIcon here, so the width is worked
  // out when asked for.
  auto beside = Make(300, 90, u"Ab", kStar, 1, 0);
  const float tw = beside->GetTextWidth(0);
  EXPECT_FLOAT_EQ(beside->GetIconWidth(), 64);
  EXPECT_FLOAT_EQ(beside->GetContentWidth(), 64 + 10 + tw);
  beside->SetStateIcon(kStar);
  EXPECT_FLOAT_EQ(beside->GetContentWidth(), 64 + 10 + tw + 64);

  auto above = Make(300, 200, u"A much longer caption", kStar, 0, 0);
  // Stacked parts share the width, so the wider one counts instead of the sum.
  EXPECT_FLOAT_EQ(above->GetContentWidth(),
                  std::max(above->GetTextWidth(0), above->GetIconWidth()));

  auto text = Make(300, 90, u"Ab", u"", 0, 0);
  EXPECT_FLOAT_EQ(text->GetContentWidth(), text->GetTextWidth(0));
  text->SetStateIcon(kStar);
  // Without an icon to take the size from, the state picture is reckoned as a square of the text's
  // height.
  EXPECT_FLOAT_EQ(text->GetContentWidth(), text->GetTextWidth(0) + text->GetTextHeight());

  auto icon = Make(300, 90, u"", kStar, 1, 0);
  const float iw = icon->GetIconWidth();
  EXPECT_FLOAT_EQ(icon->GetContentWidth(), iw);
  icon->SetStateIcon(kStar);
  EXPECT_FLOAT_EQ(icon->GetContentWidth(), 2 * iw);

  TextIcon empty;
  EXPECT_EQ(empty.GetContentWidth(), 0);
}

// GetIconWidth and GetIconHeight answer from the current size without an Update. The height limit
// shrinks both sides, so the square picture stays square at 36 x 36, whereas a fixed size is not
// held to it: 50 is wider than 36.
TEST_F(TextWithIconTest, IconWidthIsLimitedByTheControlHeight) {
  TextIcon c;
  c.SetIcon(kStar);
  c.SetSize(200, 40);
  EXPECT_FLOAT_EQ(c.GetIconWidth(), 36);  // 64 wide, at most 40 - 4
  EXPECT_FLOAT_EQ(c.GetIconHeight(), 36);
  c.SetFixedIconSize(50, 12);
  EXPECT_FLOAT_EQ(c.GetIconWidth(), 50);
  EXPECT_FLOAT_EQ(c.GetIconHeight(), 12);
  TextIcon none;
  none.SetText(u"Text");
  EXPECT_EQ(none.GetIconWidth(), 0);
}

// ---------------------------------------------------------------------------
// Input in the icon column.

TEST_F(TextWithIconTest, TheIconColumnSendsItsOwnCommands) {
  // The points are in screen units. The control starts at 100, 100, so x 120 is 20 units in, over
  // the icon, x 300 is over the text, and y 145 is half of its height of 90. Press and release are
  // judged separately, which is why one gesture can send 5 and then 3. Icon commands of 0 hand the
  // touch to the text's commands.
  struct Case {
    const char* name;
    int iconPress, iconRelease;
    RPointF down, up;
    std::vector<int> ids;
    std::vector<bool> withData;
  } cases[] = {
      {"press and release on the icon", 5, 6, {120, 145}, {120, 145}, {5, 6}, {false, false}},
      {"press and release on the text", 5, 6, {300, 145}, {300, 145}, {1, 3}, {true, true}},
      {"press on the icon, release on the text",
       5,
       6,
       {120, 145},
       {300, 145},
       {5, 3},
       {false, true}},
      {"no icon commands: the text's apply", 0, 0, {120, 145}, {120, 145}, {1, 3}, {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder receiver;
    auto* view = new View();
    view->SetSize(800, 600);
    auto* control = new TextIcon(1, 2, 3, 4, c.iconPress, c.iconRelease, &receiver);
    control->SetText(u"Ab");
    control->SetIconWithPosition(kStar, 1);
    control->SetPosition(100, 100);
    control->SetSize(300, 90);
    view->AddChild(control);
    // Lays out the control through its parent. Without it the icon would have no place yet and the
    // press could not be told apart from one on the text.
    view->Tick();
    // Events that the application receives from the queue are passed to the view, which finds the
    // child under the point.
    app.onEvent = [view](const RInputEvent& e) { view->HandleInput(GetScreenRect(), 1, &e, true); };
    // 513 carries the press and 514 the release. Each is pushed and dispatched before the next, so
    // the control sees them as two separate steps.
    for (auto [message, point] : {std::pair{513u, c.down}, std::pair{514u, c.up}}) {
      RInputEvent event;
      event.uMessage = message;
      event.fX = point.x;
      event.fY = point.y;
      event.bHasPosition = true;
      RInput::PushInputEvent(event);
      RInput::DispatchPending(&app);
    }
    // The handler holds the view's pointer, so it is cleared before the view goes. DeleteLater
    // only queues the view, and DeleteQueuedControls then frees it while the receiver still
    // exists.
    app.onEvent = nullptr;
    EXPECT_EQ(receiver.ids, c.ids);
    EXPECT_EQ(receiver.withData, c.withData);
    view->DeleteLater();
    DeleteQueuedControls();
    // Moves the clock on, so the next case's press does not follow directly on this release.
    AdvanceClock(1000);
  }
}

// ---------------------------------------------------------------------------
// XML form.

TEST_F(TextWithIconTest, SaveLoadAndSaveAgainGiveEqualElements) {
  struct Case {
    const char* name;
    std::function<void(RGUITextWithIcon&)> setup;
  } cases[] = {
      {"text only", [](RGUITextWithIcon& c) { c.SetText(u"Only text"); }},
      {"icon with its colour, beside",
       [](RGUITextWithIcon& c) {
         c.SetText(u"Edit");
         c.SetIconWithPosition(kPencil, 3);
       }},
      {"state picture and icon shape",
       [](RGUITextWithIcon& c) {
         c.SetText(u"Node");
         c.SetStateIconWithPosition(kStar, 2);
         c.SetIconShape(5, {240, 200, 80, 255}, {90, 60, 10, 255}, {60, 60, 60, 255},
                        {150, 255, 255, 255}, false, 1.5f, 20, 0, 1);
         c.SetSize(200, 50);
         c.Update();
       }},
  };
  // Saving, loading and saving again must give the same text, which also covers attributes that
  // have no check of their own. IconImage is written even when there is no icon, whereas
  // StateImage, iconPosition and pIconShape appear just when they have something to say.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextIcon original;
    c.setup(original);
    std::unique_ptr<RXMLTag> first(original.SaveXml());
    EXPECT_EQ(first->GetName(), u"TextWithIcon");
    EXPECT_TRUE(first->HasAttribute(u"IconImage"));
    EXPECT_EQ(*first->GetAttribute(u"IconImage"), original.GetIconPath());
    EXPECT_EQ(first->HasAttribute(u"StateImage"), !original.GetStateIconPath().empty());
    EXPECT_EQ(first->HasAttribute(u"iconPosition"), original.GetIconPosition() != 0);
    EXPECT_EQ(first->FindChild(u"pIconShape") != nullptr, original.GetIconShape() != nullptr);
    TextIcon loaded;
    ASSERT_TRUE(loaded.LoadXml(first.get()));
    EXPECT_EQ(loaded.GetIconPath(), original.GetIconPath());
    EXPECT_EQ(loaded.GetIconPosition(), original.GetIconPosition());
    EXPECT_EQ(loaded.GetStateIconName(), original.GetStateIconName());
    std::unique_ptr<RXMLTag> second(loaded.SaveXml());
    EXPECT_EQ(second->ToString(true, true), first->ToString(true, true));
  }
}

TEST_F(TextWithIconTest, LoadingWithoutAShapeRemovesTheShape) {
  TextIcon c;
  // Gives the control a shape first, so the load below has something to remove.
  c.SetIconShape(0, {1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}, {10, 11, 12, 255}, true, 2, 0,
                 0, 0);
  ASSERT_NE(c.GetIconShape(), nullptr);
  EXPECT_EQ(c.GetIconShape()->cBackColor, RColorRGBA(1, 2, 3, 255));
  // The shadow's outline is wider than the shape's: 4 results from the 2 passed above.
  EXPECT_FLOAT_EQ(c.GetIconShape()->pathShadow.fLineWidth, 4);
  // Built by hand with an icon but no pIconShape child and no StateImage. Loading replaces the old
  // state instead of merging with it, so the shape must go and the state picture must be empty.
  RXMLTag tag(u"TextWithIcon");
  tag.SetAttribute(u"ctControlType", u"36");
  tag.SetAttribute(u"IconImage", kStar);
  tag.SetAttribute(u"iconPosition", u"2");
  ASSERT_TRUE(c.LoadXml(&tag));
  EXPECT_EQ(c.GetIconShape(), nullptr);
  EXPECT_EQ(c.GetIconName(), kStar);
  EXPECT_EQ(c.GetIconPosition(), 2);
  EXPECT_EQ(c.GetStateIconName(), u"");
}

}  // namespace
