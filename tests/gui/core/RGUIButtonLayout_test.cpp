// The button's geometry without a display: caption fitting and splitting,
// icon sizing by position, the state icon and its overlap rule, alignment
// offsets, the check box corners and content measuring. Buttons are 200 x 70
// without DPI scaling unless a case says otherwise; the asset catalogue and
// the pack's fonts are read from the embedded assets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIShape.h"
#include "render/RAnimation.h"
#include "render/RBitmap.h"
#include "render/RFont.h"
#include "render/RSpriteTextSingleline.h"
#include "render/RTextLayoutMeasure.h"

namespace {

// Positions and sizes are compared to a thousandth of a unit. A looser half unit is used where a
// width results from a height fitted to it.
constexpr float kTol = 1e-3f;

// Buttons made by Make are kept in a list and queued for deletion in TearDown. Pictures are owned
// by the fixture and freed when it is destroyed, which is after TearDown, so the bitmaps outlast
// that step.
class ButtonLayoutTest : public GuiTest {
 protected:
  static void SetUpTestSuite() {
    // The catalogue and the fonts are shared by the whole process, so they are read only if an
    // earlier suite has not done so. Fallback ranges are set up after the fonts are listed.
    if (RAnimation::FindAnimation(u"GUI/Buttons/Flat") == nullptr) {
      RAnimation::EnumerateAnimations(u"");
    }
    if (RFont::GetFamilies().empty()) {
      RFont::EnumerateFonts(u"");
      RFont::InitFallbackRanges();
    }
  }

  void TearDown() override {
    for (RGUIButton* button : buttons) button->DeleteLater();
    GuiTest::TearDown();
  }

  // The caller gets a plain pointer and must not delete it.
  RGUIButton* Make(float w = 200, float h = 70) {
    auto* button = new RGUIButton(false);
    button->SetSize(w, h);
    buttons.push_back(button);
    return button;
  }

  // A plain picture of the given size, for icons of exact proportions.
  RImg::RBitmap* Picture(int w, int h) {
    auto bitmap = std::make_unique<RImg::RBitmap>();
    // Four zeroed bytes per pixel; the layout tests use only the picture's size. The cast makes
    // the product be computed in size_t rather than int.
    auto* pixels = static_cast<uint8_t*>(std::calloc(size_t(w) * h * 4, 1));
    EXPECT_TRUE(bitmap->SetData(pixels, w, h, kPixelTypeRGBA, u"test", false));
    pictures.push_back(std::move(bitmap));
    return pictures.back().get();
  }

  // Layout happens in the tick. Tests that write a field directly after a first layout call
  // InvalidateAll before coming here again.
  static void Lay(RGUIButton& button) { button.Tick(); }

  // Expected heights are measured with the caption's own format, so they follow the loaded font
  // instead of being fixed numbers.
  static float Fit(RGUIButton& b, const std::u16string& text, float width) {
    float w = width;
    return FitTextHeightToWidth(text, b.Caption().layout.format, w);
  }

  std::vector<RGUIButton*> buttons;
  std::vector<std::unique_ptr<RImg::RBitmap>> pictures;
};

// ---------------------------------------------------------------------------
// Caption only.

TEST_F(ButtonLayoutTest, CaptionOnlyFitsTheInnerWidthUpToTwoThirdsOfTheHeightAndIsCentred) {
  struct Case {
    const char16_t* text;
    bool capped;  // the fitted height exceeds 0.666 x 70
  };
  for (const Case& c : {Case{u"OK", true}, Case{u"A caption that fills the width", false}}) {
    SCOPED_TRACE(RStringUtils::ToUTF8(c.text));
    RGUIButton& b = *Make();
    b.SetText(c.text);
    Lay(b);
    const RSpriteTextSingleline& line = b.Caption();
    // The inner width is 200 less 4 units of padding on both sides, which gives 192.
    const float fitted = Fit(b, c.text, 192);
    // Makes sure the text still exercises the branch it was chosen for: the limit is 0.666 x 70 =
    // 46.62, which "OK" has to exceed and the long caption has to stay below.
    ASSERT_EQ(fitted > 0.666f * 70, c.capped);
    const float h = c.capped ? 0.666f * 70 : fitted;
    EXPECT_NEAR(line.GetHeight(), h, kTol);
    if (!c.capped) {
      // Only an uncapped caption fills the width; a capped one is narrower than 192.
      EXPECT_NEAR(line.GetWidth(), 192, 0.5f);
    }
    EXPECT_NEAR(line.GetX(), 100 - line.GetWidth() / 2, kTol);
    EXPECT_NEAR(line.GetY(), 35 - h / 2, kTol);
    // A second line that was never made and one without a texture both count as absent.
    EXPECT_TRUE(!b.CaptionLine2() || !b.CaptionLine2()->HasTexture());
  }
}

TEST_F(ButtonLayoutTest, ContentAlignmentMovesASingleLineToTheEdges) {
  struct Case {
    int alignH, alignV;
    float x, y;  // expected top-left for a caption of w x h
  };
  // The probe supplies the caption's measured size, which alignment does not change, so the
  // expected offsets can be computed from it.
  RGUIButton& probe = *Make();
  probe.SetText(u"Left");
  Lay(probe);
  const float w = probe.Caption().GetWidth();
  const float h = probe.Caption().GetHeight();
  // 0 is left or top, 1 the centre and 2 right or bottom. The edges are those of the button
  // itself, without the 4 units of padding: at 2 the caption starts at 200 - w.
  for (const Case& c : {Case{0, 0, 0, 0}, Case{2, 2, 200 - w, 70 - h},
                        Case{1, 1, 100 - w / 2, 35 - h / 2}}) {
    RGUIButton& b = *Make();
    b.SetText(u"Left");
    b.SetContentAlignH(c.alignH);
    b.SetContentAlignV(c.alignV);
    Lay(b);
    EXPECT_NEAR(b.Caption().GetX(), c.x, kTol) << c.alignH;
    EXPECT_NEAR(b.Caption().GetY(), c.y, kTol) << c.alignV;
  }
}

TEST_F(ButtonLayoutTest, AFixedTextHeightIsKeptWhileTheCaptionFits) {
  RGUIButton& b = *Make();
  b.SetText(u"Fixed");
  b.SetTextHeight(20);
  Lay(b);
  EXPECT_NEAR(b.Caption().GetHeight(), 20, kTol);
  EXPECT_FLOAT_EQ(b.GetTextHeight(), 20);
  // Too wide at that height: fitted to the width instead.
  RGUIButton& wide = *Make();
  wide.SetText(u"A caption far too wide for twenty units of height");
  wide.SetTextHeight(20);
  Lay(wide);
  // The width limit wins over the fixed height, so the caption shrinks below 20 until it is 192
  // wide.
  EXPECT_NEAR(wide.Caption().GetWidth(), 192, kTol);
  EXPECT_LT(wide.Caption().GetHeight(), 20);
}

// ---------------------------------------------------------------------------
// Split captions.

TEST_F(ButtonLayoutTest, ASmallCaptionSplitsAtTheMiddleSpaceAndGetTextIsUnchanged) {
  const std::u16string text = u"The quick brown fox jumps over the lazy dog";
  RGUIButton& b = *Make();
  b.SetText(text.c_str());
  // A caption whose fitted height is below this value is split in two.
  b.iTextMinH = 20;
  ASSERT_LT(Fit(b, text, 192), 19.5f) << "the case needs a caption lower than iTextMinH";
  Lay(b);
  const size_t p = size_t(RStringUtils::FindMiddleBreak(text.data(), int64_t(text.size()), true));
  ASSERT_EQ(text[p], u' ');
  RSpriteTextSingleline& l1 = b.Caption();
  ASSERT_NE(b.CaptionLine2(), nullptr);
  RSpriteTextSingleline& l2 = *b.CaptionLine2();
  // The space at the break stays at the end of the first line, so joining the two lines gives back
  // the text without adding or losing a character.
  EXPECT_EQ(l1.GetText(), text.substr(0, p + 1));
  EXPECT_EQ(l2.GetText(), text.substr(p + 1));
  EXPECT_EQ(std::u16string(b.GetText()), text);
  EXPECT_EQ(b.GetTextLength(), int(text.size()));

  // Each line gets the lower of the two fitted heights, at most half of
  // the inner height.
  const float h = std::min({Fit(b, l1.GetText(), 192), Fit(b, l2.GetText(), 192), 31.0f});
  // Half of the inner height is (70 - 8) / 2 = 31. Taking the lowest value gives both lines one
  // common height.
  EXPECT_NEAR(l1.GetHeight(), h, kTol);
  EXPECT_NEAR(l2.GetHeight(), h, kTol);
  // Both lines centred over the block of two lines.
  EXPECT_NEAR(l1.GetX() + l1.GetWidth() / 2, 100, kTol);
  EXPECT_NEAR(l2.GetX() + l2.GetWidth() / 2, 100, kTol);
  // The two lines touch at the button's middle, 35, with no gap: one ends there and the other
  // starts there.
  EXPECT_NEAR(l1.GetY(), 35 - h, kTol);
  EXPECT_NEAR(l2.GetY(), 35, kTol);

  // A new caption shows alone; the old second line is gone.
  EXPECT_TRUE(b.SetText(u"New"));
  Lay(b);
  // `l2` still refers to the second line from before the change, so that object has to survive
  // SetText and lose only its texture.
  EXPECT_FALSE(l2.HasTexture());
  EXPECT_EQ(std::u16string(b.GetText()), u"New");
}

TEST_F(ButtonLayoutTest, ACaptionWithoutSpacesSplitsAtHalfWithAHiddenHyphen) {
  const std::u16string text = u"Supercalifragilisticexpialidocious";
  RGUIButton& b = *Make();
  b.SetText(text.c_str());
  // The fitted height is at most 46.62 here, so 100 forces the split whatever the font.
  b.iTextMinH = 100;  // lower than this always splits
  Lay(b);
  const size_t p = text.size() / 2;
  // The text has 34 letters, so the cut falls at 17. The hyphen exists only in the drawn line;
  // GetText and GetTextLength leave it out.
  EXPECT_EQ(b.Caption().GetText(), text.substr(0, p) + u"-");
  ASSERT_NE(b.CaptionLine2(), nullptr);
  EXPECT_EQ(b.CaptionLine2()->GetText(), text.substr(p));
  EXPECT_EQ(std::u16string(b.GetText()), text);
  EXPECT_EQ(b.GetTextLength(), int(text.size()));
  // Laying out again joins and splits the same way.
  b.InvalidateAll(false);
  Lay(b);
  // If the hyphen were taken along when the lines are joined, the text would grow to 35 units and
  // the next cut would move.
  EXPECT_EQ(std::u16string(b.GetText()), text);
  EXPECT_EQ(b.CaptionLine2()->GetText(), text.substr(p));
}

TEST_F(ButtonLayoutTest, ASplitNeverSeparatesASurrogatePair) {
  // Five characters outside the BMP: the middle unit is a low surrogate.
  const std::u16string text = u"\U0001F600\U0001F601\U0001F602\U0001F603\U0001F604";
  // Half of 10 is 5, and unit 5 is the second half of the third character, which occupies units 4
  // and 5. The cut has to move off it; either side is accepted.
  ASSERT_EQ(text.size(), 10u);
  RGUIButton& b = *Make();
  b.SetText(text.c_str());
  b.iTextMinH = 100;
  Lay(b);
  const std::u16string l1 = b.Caption().GetText();
  ASSERT_NE(b.CaptionLine2(), nullptr);
  const std::u16string l2 = b.CaptionLine2()->GetText();
  ASSERT_FALSE(l2.empty());
  const auto isLow = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
  const auto isHigh = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  EXPECT_FALSE(isLow(l2.front()));
  // Guards the index below, which reads the unit just before the hyphen.
  ASSERT_GE(l1.size(), 2u);
  EXPECT_EQ(l1.back(), u'-');
  EXPECT_FALSE(isHigh(l1[l1.size() - 2]));
  EXPECT_EQ(std::u16string(b.GetText()), text);
  EXPECT_EQ(b.GetTextLength(), 10);

  // A single character of two units has nowhere to split.
  RGUIButton& one = *Make();
  one.SetText(u"\U0001F600");
  one.iTextMinH = 100;
  Lay(one);
  // Half of two units is 1, inside the pair, so the caption stays whole even though its height is
  // below iTextMinH.
  EXPECT_TRUE(!one.CaptionLine2() || !one.CaptionLine2()->HasTexture());
  EXPECT_EQ(std::u16string(one.GetText()), u"\U0001F600");
}

TEST_F(ButtonLayoutTest, ButtonsNarrowerThanTheirPaddingsGetNoNegativeTextHeight) {
  struct Case {
    float w, h, minH;
  };
  // With 4 units of padding on both sides, a side of 6 leaves 6 - 8 = -2 and a side of 3 leaves
  // -5. The rows with minH 40 send the same sizes through the split path as well.
  for (const Case& c : {Case{6, 70, 0}, Case{6, 70, 40}, Case{200, 6, 0}, Case{200, 6, 40},
                        Case{3, 3, 40}}) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " minH " << c.minH);
    RGUIButton& b = *Make(c.w, c.h);
    b.SetText(u"Some caption here");
    b.iTextMinH = c.minH;
    Lay(b);
    for (RSpriteTextSingleline* line : {&b.Caption(), b.CaptionLine2()}) {
      // The second line is null while no split has made one.
      if (!line) continue;
      EXPECT_GE(line->GetHeight(), 0);
      EXPECT_GE(line->GetWidth(), 0);
      EXPECT_GE(line->GetTextHeight(), 0);
    }
  }
}

TEST_F(ButtonLayoutTest, CaptionsKeepAtMost511Characters) {
  RGUIButton& b = *Make();
  const std::u16string text(600, u'x');
  EXPECT_TRUE(b.SetText(text.c_str()));
  // The longer text is cut to 511 units and still accepted; a null pointer is refused.
  EXPECT_EQ(b.GetTextLength(), 511);
  EXPECT_FALSE(b.SetText(nullptr));
}

// ---------------------------------------------------------------------------
// Icons.

TEST_F(ButtonLayoutTest, IconSizeAndPlaceByPosition) {
  struct Case {
    const char* name;
    int w, h, position;
    float iconW, iconH, x, y;
  };
  // 200 x 70 without caption: automatic margin 17.5.
  const std::vector<Case> cases = {
      {"128 x 64 above: limited to 52.5 high, 105 wide", 128, 64, 0, 105, 52.5f, 47.5f, 8.75f},
      {"64 x 64 above", 64, 64, 0, 52.5f, 52.5f, 73.75f, 8.75f},
      {"128 x 64 left", 128, 64, 1, 105, 52.5f, 47.5f, 8.75f},
      {"position 4: 0.75 x H square whatever the picture", 128, 64, 4, 52.5f, 52.5f, 73.75f,
       8.75f},
      {"a small picture keeps its size", 20, 10, 2, 20, 10, 90, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIButton& b = *Make();
    b.SetIconFromImage(Picture(c.w, c.h), c.position);
    Lay(b);
    // The automatic margin leaves 70 - 17.5 = 52.5 of height. The 128 x 64 picture keeps its 2:1
    // shape and becomes 105 wide, centred at x = 100 - 52.5 = 47.5 and y = 35 - 26.25 = 8.75. The
    // 20 x 10 picture already fits and isn't enlarged. Without a caption the icon is centred for
    // each position listed.
    EXPECT_NEAR(b.Icon().GetWidth(), c.iconW, kTol);
    EXPECT_NEAR(b.Icon().GetHeight(), c.iconH, kTol);
    EXPECT_NEAR(b.Icon().GetX(), c.x, kTol);
    EXPECT_NEAR(b.Icon().GetY(), c.y, kTol);
  }
}

TEST_F(ButtonLayoutTest, IconLimitsAndExplicitMargins) {
  RGUIButton& b = *Make();
  b.SetIconFromImage(Picture(64, 64), 0);
  b.SetIconLimit(40, 30);  // each independently, no aspect kept
  Lay(b);
  // Without the limits this icon would be 52.5 square.
  EXPECT_NEAR(b.Icon().GetWidth(), 40, kTol);
  EXPECT_NEAR(b.Icon().GetHeight(), 30, kTol);

  RGUIButton& m = *Make();
  m.SetIconFromImage(Picture(64, 64), 0);
  // The margin is taken off the height once as a total, not once per side.
  m.iMargins = 30;  // 70 - 30 = 40 high
  Lay(m);
  EXPECT_NEAR(m.Icon().GetHeight(), 40, kTol);
  // 70 - 500 would be -430, so the size has to stop at zero. The field is written after a layout,
  // hence the InvalidateAll before the next one.
  m.iMargins = 500;  // no room at all: an empty icon, not a negative one
  m.InvalidateAll(false);
  Lay(m);
  EXPECT_GE(m.Icon().GetWidth(), 0);
  EXPECT_GE(m.Icon().GetHeight(), 0);
}

TEST_F(ButtonLayoutTest, AnIconAboveATwoLineCaptionWithLeftAlignment) {
  RGUIButton& b = *Make(200, 120);
  b.SetIcon(u"Icons/Simple/64x64/Pencil1");
  b.SetText(u"Two lines under an icon");
  b.iTextMinH = 100;
  b.SetContentAlignH(0);
  Lay(b);
  ASSERT_TRUE(b.CaptionLine2() && b.CaptionLine2()->HasTexture());
  const RSpriteTextSingleline& l1 = b.Caption();
  const RSpriteTextSingleline& l2 = *b.CaptionLine2();
  const float iconW = b.Icon().GetWidth();
  const float textW = std::max(l1.GetWidth(), l2.GetWidth());
  // The block is as wide as its widest part. The icon's expected x below simplifies to (blockW -
  // iconW) / 2: it is centred in a block that starts at the button's left edge. An icon of 60 over
  // text of 100 would lie at 20.
  const float blockW = std::max(iconW, textW);
  // The icon moves to the block's left edge at the button's left edge...
  EXPECT_NEAR(b.Icon().GetX(), 100 - iconW / 2 - (200 - blockW) / 2, kTol);
  // ... the lines stay centred over their own block.
  EXPECT_NEAR(l1.GetX() + l1.GetWidth() / 2, 100, kTol);
  EXPECT_NEAR(l2.GetX() + l2.GetWidth() / 2, 100, kTol);
  // Icon, gap, then the two lines.
  EXPECT_NEAR(l1.GetY(), b.Icon().GetY() + b.Icon().GetHeight() + 2, kTol);
  // The gap of 2 separates only icon and caption; the second line follows the first directly.
  EXPECT_NEAR(l2.GetY(), l1.GetY() + l1.GetHeight(), kTol);
}

TEST_F(ButtonLayoutTest, AnUnknownIconPathLeavesNoIcon) {
  RGUIButton& b = *Make();
  b.SetIcon(u"Icons/Simple/64x64/NoSuchIcon");
  b.SetText(u"Text");
  Lay(b);
  EXPECT_FALSE(b.HasIcon());
  // The path is empty when nothing was found, while the name keeps what was asked for.
  EXPECT_EQ(b.GetIconPath(), u"");
  EXPECT_EQ(b.GetIconName(), u"Icons/Simple/64x64/NoSuchIcon");
}

TEST_F(ButtonLayoutTest, AnIconShapeSitsOneUnitInsideTheIcon) {
  RGUIButton& b = *Make();
  b.SetIconFromImage(Picture(64, 64), 0);
  // The shape is assigned to the field directly, so a layout has to be requested by hand.
  b.pIconShape = std::make_unique<RGUIShape>();
  b.pIconShape->SetType(RGUIShape::kEllipse);
  b.InvalidateAll(false);
  Lay(b);
  EXPECT_NEAR(b.pIconShape->ptPosition.x, b.Icon().GetX() + 1, kTol);
  EXPECT_NEAR(b.pIconShape->ptPosition.y, b.Icon().GetY() + 1, kTol);
  // One unit is left free on both sides, so the shape is 2 units smaller than the icon.
  EXPECT_NEAR(b.pIconShape->ptSize.x, b.Icon().GetWidth() - 2, kTol);
  EXPECT_NEAR(b.pIconShape->ptSize.y, b.Icon().GetHeight() - 2, kTol);

  // Without a picture the shape alone is the icon, 64 units before fitting.
  RGUIButton& shapeOnly = *Make();
  shapeOnly.pIconShape = std::make_unique<RGUIShape>();
  shapeOnly.InvalidateAll(false);
  Lay(shapeOnly);
  EXPECT_TRUE(shapeOnly.HasIcon());
  // The 64 units are first limited to 52.5 like a picture, then reduced by 2 to 50.5.
  EXPECT_NEAR(shapeOnly.pIconShape->ptSize.x, 52.5f - 2, kTol);
}

// ---------------------------------------------------------------------------
// State icon and check box.

TEST_F(ButtonLayoutTest, StateIconSizePlaceAndOverlapRule) {
  struct Case {
    const char* name;
    int position;
    float x, y;
    bool shown;
  };
  // A square 64 x 64 state icon on 200 x 70 is 35 x 35; the icon (64 x 64,
  // position 0) lies at (73.75, 8.75) with 52.5 x 52.5.
  const std::vector<Case> cases = {
      {"right edge, centred", 3, 165, 17.5f, true},
      {"left edge", 1, 0, 17.5f, true},
      {"top centre: over the icon", 0, 82.5f, 0, false},
      {"bottom centre: over the icon", 2, 82.5f, 35, false},
      {"bottom at a tenth", 4, 20, 35, true},
  };
  // The state icon is half the button's height, so the right edge gives x = 200 - 35 = 165 and the
  // centre y = (70 - 35) / 2 = 17.5. The icon spans 73.75 to 126.25 across and 8.75 to 61.25 down.
  // At the top centre the state icon spans 82.5 to 117.5 and 0 to 35, which overlaps it; at a
  // tenth of the width it spans 20 to 55 and stays clear.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIButton& b = *Make();
    b.SetIcon(u"Icons/Simple/64x64/Pencil1");
    b.SetStateIconWithPosition(u"Icons/Simple/64x64/Star", c.position);
    Lay(b);
    EXPECT_NEAR(b.StateIcon().GetWidth(), 35, kTol);
    EXPECT_NEAR(b.StateIcon().GetHeight(), 35, kTol);
    EXPECT_NEAR(b.StateIcon().GetX(), c.x, kTol);
    EXPECT_NEAR(b.StateIcon().GetY(), c.y, kTol);
    // An overlap only hides the state icon; its size and place are computed all the same.
    EXPECT_EQ(b.StateIcon().IsVisible(), c.shown);
  }
}

TEST_F(ButtonLayoutTest, StateIconOnLowButtonsWithCaptionAndOnRoundButtons) {
  // Low with a caption: position 4 goes to the top centre.
  RGUIButton& low = *Make(200, 40);
  low.SetText(u"Low");
  low.SetStateIconWithOffset(u"Icons/Simple/64x64/Star", 4, 3, 2);
  Lay(low);
  // Half of 40 is 20, which centres at (200 - 20) / 2 = 90. The offsets 3 and 2 are added to the
  // place chosen by the position.
  EXPECT_NEAR(low.StateIcon().GetWidth(), 20, kTol);
  EXPECT_NEAR(low.StateIcon().GetX(), 90 + 3, kTol);
  EXPECT_NEAR(low.StateIcon().GetY(), 2, kTol);

  RGUIButton& round = *Make();
  round.SetCurrentResource(u"GUI/Buttons/Round");
  round.SetStateIconWithPosition(u"Icons/Simple/64x64/Star", 3);
  Lay(round);
  // On a round button position 3 doesn't mean the right edge: the state icon sits in the middle,
  // at (200 - 35) / 2 and (70 - 35) / 2.
  EXPECT_NEAR(round.StateIcon().GetX(), 82.5f, kTol);
  EXPECT_NEAR(round.StateIcon().GetY(), 17.5f, kTol);
}

TEST_F(ButtonLayoutTest, AStateIconHiddenByTheLayoutStaysHiddenAfterHideAndShow) {
  RGUIButton& b = *Make();
  b.SetIcon(u"Icons/Simple/64x64/Pencil1");
  b.SetStateIconWithPosition(u"Icons/Simple/64x64/Star", 0);
  Lay(b);
  // The rest proves something only if the overlap has hidden the state icon first.
  ASSERT_FALSE(b.StateIcon().IsVisible());
  // Showing the button again must not show every part with it: a part hidden by the overlap rule
  // has to stay hidden.
  b.SetVisible(false);
  b.SetVisible(true);
  Lay(b);
  EXPECT_FALSE(b.StateIcon().IsVisible());
}

TEST_F(ButtonLayoutTest, CheckBoxCorners) {
  struct Case {
    int position;
    float margins;
    float x, y;
  };
  // s = (200 + 70) / 8 = 33.75; automatic margins count as 0.
  const std::vector<Case> cases = {
      {0, -1, 0, 0},          {1, -1, 166.25f, 0},     {2, -1, 0, 36.25f},
      {3, -1, 166.25f, 36.25f}, {4, -1, 83.125f, 18.125f}, {3, 5, 161.25f, 31.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    RGUIButton& b = *Make();
    // -1 stands for automatic margins. An explicit margin moves the box in from its corner: for
    // position 3 with 5, x = 200 - 33.75 - 5 = 161.25 and y = 70 - 33.75 - 5 = 31.25.
    b.iMargins = c.margins;
    b.SetCheckBox(c.position, u"GUI/CheckBoxes/Default", true, RColorRGBA(0, 0, 0, 255));
    Lay(b);
    ASSERT_NE(b.pCheckBox, nullptr);
    EXPECT_NEAR(b.pCheckBox->iWidth, 33.75f, kTol);
    EXPECT_NEAR(b.pCheckBox->iHeight, 33.75f, kTol);
    // Position 4 is the centre: (200 - 33.75) / 2 = 83.125 across and (70 - 33.75) / 2 = 18.125
    // down.
    EXPECT_NEAR(b.pCheckBox->iRelativeX, c.x, kTol);
    EXPECT_NEAR(b.pCheckBox->iRelativeY, c.y, kTol);
  }
}

// ---------------------------------------------------------------------------
// Content measuring.

TEST_F(ButtonLayoutTest, ContentWidthByParts) {
  RGUIButton& text = *Make();
  text.SetText(u"Caption");
  Lay(text);
  const float tw = text.GetTextWidth(0);
  EXPECT_NEAR(text.GetContentWidth(), tw, kTol);
  // GetContentWidth reads the margin when called, so no new layout is needed. It counts on both
  // sides, 2 x 6 = 12, whereas the automatic margin before it added nothing.
  text.iMargins = 6;
  EXPECT_NEAR(text.GetContentWidth(), tw + 12, kTol);

  RGUIButton& icon = *Make();
  icon.SetIcon(u"Icons/Simple/64x64/Pencil1");
  Lay(icon);
  EXPECT_NEAR(icon.GetIconWidth(), 52.5f, kTol);
  EXPECT_NEAR(icon.GetContentWidth(), 52.5f, kTol);
  // A lower bound for the measured width: 52.5 is raised to 60.
  icon.fMinIconWidth = 60;
  EXPECT_NEAR(icon.GetIconWidth(), 60, kTol);

  // Icon left of the caption: caption + 10 + icon.
  RGUIButton& beside = *Make();
  beside.SetIcon(u"Icons/Simple/64x64/Pencil1");
  beside.SetIconPosition(1);
  beside.SetText(u"Beside");
  Lay(beside);
  EXPECT_NEAR(beside.GetContentWidth(),
              beside.GetTextWidth(0) + 10 + beside.GetIconWidth(), kTol);
}

TEST_F(ButtonLayoutTest, ContentWidthOfAnIconAboveAWideCaptionIsTheCaptionWidth) {
  RGUIButton& b = *Make(300, 120);
  b.SetIcon(u"Icons/Simple/64x64/Pencil1");
  b.SetText(u"A caption much wider than its icon");
  Lay(b);
  const float textWidth = b.GetTextWidth(0);
  // Checks that the caption really is the wider part; stacked parts count by the larger width, not
  // by their sum as they do side by side.
  ASSERT_GT(textWidth, b.GetIconWidth());
  EXPECT_NEAR(b.GetContentWidth(), textWidth, kTol);
  // A narrow caption under a wide icon: the icon decides.
  RGUIButton& n = *Make(300, 120);
  n.SetIcon(u"Icons/Simple/64x64/Pencil1");
  n.SetText(u"i");
  // A low fixed height keeps the single letter narrower than the icon.
  n.SetTextHeight(10);
  Lay(n);
  ASSERT_LT(n.GetTextWidth(0), n.GetIconWidth());
  EXPECT_NEAR(n.GetContentWidth(), n.GetIconWidth(), kTol);
}

}  // namespace
