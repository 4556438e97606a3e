// The palette button: its swatches laid out over its width with the
// margin showing between them, edited (added, removed, swapped), written
// and read as its XML form, made and cloned by the factory, and written as
// SVG and PDF.
#include <gtest/gtest.h>
#include <hpdf.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGuiCoreSetup.h"
#include "render/RAnimation.h"
#include "render/RSpritePath.h"
#include "styles/RGUIPaletteButton.h"
#include "styles/RStylesSetup.h"
#include "support/TestEnv.h"

namespace {

// Gives the channels in decimal in r,g,b,a order, the same form the XML tests use for the Color
// attribute, so one literal such as "255,0,0,255" serves for both.
std::string Text(const RColorRGBA& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         std::to_string(c.a);
}

std::string U8(const std::u16string& text) { return RStringUtils::ToUTF8(text); }
// The converter fills an out parameter; this wrapper lets a conversion stand inside an expression,
// as in the Parse call below.
std::u16string U16(const std::string& text) {
  std::u16string out;
  RStringUtils::UTF8ToUTF16(text.c_str(), out);
  return out;
}

// Joins the colours in swatch order with single spaces between them, so one string comparison
// checks both values and order. A button without colours gives "", which the "clear" and "no
// palette" cases expect.
std::string Colours(const RGUIPaletteButton& button) {
  std::string text;
  for (int i = 0; i < button.GetColorCount(); ++i) {
    if (i) text += " ";
    text += Text(button.GetColorAt(i));
  }
  return text;
}

// The swatch's corners (left, m), (left, H - m), (right, H - m),
// (right, m) and the first again.
void ExpectQuad(const RSpritePath& swatch, float left, float right, float top, float bottom) {
  const std::vector<RPointF>& p = swatch.GetPoints();
  // Fatal because the loop below indexes five points. It returns from this helper only, so the
  // calling test goes on with its next swatch.
  ASSERT_EQ(p.size(), 5u);
  const RPointF expected[5] = {{left, top}, {left, bottom}, {right, bottom}, {right, top},
                               {left, top}};
  for (int i = 0; i < 5; ++i) {
    // A tolerance is needed because edges such as 100 / 3 have no exact float value.
    EXPECT_NEAR(p[i].x, expected[i].x, 1e-3) << "point " << i;
    EXPECT_NEAR(p[i].y, expected[i].y, 1e-3) << "point " << i;
  }
}

// Formats with the library's own float conversion, so the expected SVG text doesn't fix a number
// of decimals.
std::string Number(float value) { return RStringUtils::ToUTF8(FloatToWString(value)); }

class PaletteButtonTest : public GuiTest {
 protected:
  static void SetUpTestSuite() {
    // Runs once for the suite and loads only if the group is not there yet, since another suite in
    // the same process may have loaded the animations already.
    if (RAnimation::FindAnimation(u"GUI/Misc") == nullptr) RAnimation::EnumerateAnimations(u"");
  }
  void SetUp() override {
    GuiTest::SetUp();
    RegisterGuiCoreControlTypes();
    InstallStyles();
  }
  void TearDown() override {
    // Replaces the type's registered maker with null while the base fixture is still up, so the
    // registration made for this test doesn't stay behind.
    RegisterControlType(RGUIPaletteButton::kType, nullptr);
    GuiTest::TearDown();
  }

  // 100 x 40 with three swatches: red, no colour, half-transparent blue.
  static std::unique_ptr<RGUIPaletteButton> Three(float margin) {
    auto button = std::make_unique<RGUIPaletteButton>(false);
    button->AddColor({255, 0, 0, 255});
    button->AddColor({0, 0, 0, 0});
    button->AddColor({0, 0, 255, 128});
    // Margin and size have to be set before Update, which lays the swatches out from them. Callers
    // can then read the corner points without another call.
    button->SetMargin(margin);
    button->SetSize(100, 40);
    button->Update();
    return button;
  }
};

TEST_F(PaletteButtonTest, ANewButtonIsAnEmptyStripOnAWhitePixel) {
  RGUIPaletteButton button(false);
  EXPECT_EQ(button.ctControlType, 51);
  EXPECT_EQ(button.GetColorCount(), 0);
  EXPECT_EQ(button.GetMargin(), 0);
  EXPECT_EQ(button.Background().GetAnimationGroupName(), u"GUI/Misc");
  EXPECT_EQ(button.Background().GetAnimationName(), u"WhitePixel");
}

// With m = 4, d = (100 - 4) / 3 = 32: swatch 0 runs from 4 to 32, swatch 1 from 4 + 32 = 36 to 64,
// swatch 2 from 68 to 96, which leaves 4 at both ends and between neighbours. With m = 0 the
// swatches touch at 100 / 3 and 200 / 3.
TEST_F(PaletteButtonTest, SwatchesShareTheWidthLeavingTheMarginBetweenThem) {
  struct Case {
    float margin;
    float edges[3][2];  // left and right of each swatch
  };
  // d = (W - m) / n; swatch i runs from m + i d to min((i + 1) d, W - m).
  const Case cases[] = {
      {0, {{0, 100.0f / 3}, {100.0f / 3, 200.0f / 3}, {200.0f / 3, 100}}},
      {4, {{4, 32}, {36, 64}, {68, 96}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.margin);
    auto button = Three(c.margin);
    ASSERT_EQ(button->GetColorCount(), 3);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      // The margin applies vertically too: with m = 4 each swatch runs from 4 down to 36 of the 40
      // high button.
      ExpectQuad(*button->GetSwatch(i), c.edges[i][0], c.edges[i][1], c.margin, 40 - c.margin);
    }
    // The backdrop covers the whole button.
    EXPECT_FLOAT_EQ(button->Background().GetWidth(), 100);
    EXPECT_FLOAT_EQ(button->Background().GetHeight(), 40);
  }
}

TEST_F(PaletteButtonTest, ASwatchFillsUnlessItHasNoColour) {
  auto button = Three(2);
  struct Case {
    int index;
    bool fill;
    int alpha;
  };
  // Only the all-zero colour turns filling off. Alpha 128 still fills and reaches the swatch
  // unchanged, so partial transparency is not taken for "no colour".
  for (const Case& c : {Case{0, true, 255}, Case{1, false, 0}, Case{2, true, 128}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(button->GetSwatch(c.index)->bFill, c.fill);
    EXPECT_EQ(button->GetSwatch(c.index)->GetAlpha(), c.alpha);
  }
}

TEST_F(PaletteButtonTest, EditsReorderTheSwatchesAndALaterLayoutFollows) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*edit)(RGUIPaletteButton&);
    const char* colours;
  };
  // With three colours, index 3 is one past the end and -1 lies before the start. Both edits must
  // leave the list exactly as it was, and not clamp to a neighbour.
  const Case cases[] = {
      {"remove the middle", [](RGUIPaletteButton& b) { b.RemoveColor(1); },
       "255,0,0,255 0,0,255,128"},
      {"remove out of range", [](RGUIPaletteButton& b) { b.RemoveColor(3); },
       "255,0,0,255 0,0,0,0 0,0,255,128"},
      {"swap first and last", [](RGUIPaletteButton& b) { b.SwapColors(0, 2); },
       "0,0,255,128 0,0,0,0 255,0,0,255"},
      {"swap out of range", [](RGUIPaletteButton& b) { b.SwapColors(0, -1); },
       "255,0,0,255 0,0,0,0 0,0,255,128"},
      {"clear", [](RGUIPaletteButton& b) { b.ClearColors(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto button = Three(0);
    c.edit(*button);
    EXPECT_EQ(Colours(*button), c.colours);
    // Update also runs on the cleared button, so laying out an empty list must work; the check
    // after it only skips reading swatches that don't exist. After "remove the middle" the two
    // left are 100 / 2 = 50 wide each.
    button->Update();
    if (button->GetColorCount() == 0) continue;
    // The first swatch starts at the left edge, the last ends at the right.
    EXPECT_FLOAT_EQ(button->GetSwatch(0)->GetPoints()[0].x, 0);
    // Point 2 is the bottom right corner in the order ExpectQuad describes.
    EXPECT_FLOAT_EQ(button->GetSwatch(button->GetColorCount() - 1)->GetPoints()[2].x, 100);
  }
}

TEST_F(PaletteButtonTest, TheXmlFormHoldsOneColorElementPerSwatch) {
  auto button = Three(2);
  std::unique_ptr<RXMLTag> tag(SaveControlXml(button.get()));
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->GetName(), u"PaletteButton");
  EXPECT_EQ(U8(*tag->GetAttribute(u"ctControlType")), "51");
  ASSERT_EQ(tag->GetChildCount(), 1u);
  const RXMLTag* palette = tag->GetChildAt(0);
  EXPECT_EQ(palette->GetName(), u"ColorPalette");
  ASSERT_EQ(palette->GetChildCount(), 3u);
  const char* expected[] = {"255,0,0,255", "0,0,0,0", "0,0,255,128"};
  for (uint32_t i = 0; i < 3; ++i) {
    const RXMLTag* colour = palette->GetChildAt(i);
    EXPECT_EQ(colour->GetName(), u"Color");
    // The colour is the element's sole attribute; even the all-zero swatch is written out, which
    // keeps its place in the order.
    EXPECT_EQ(colour->GetAttributes().size(), 1u);
    EXPECT_EQ(U8(*colour->GetAttribute(u"Color")), expected[i]);
  }
  // Read back through the factory.
  RGUIControl* made = CreateControlFromXml(tag.get(), nullptr, false);
  ASSERT_NE(dynamic_cast<RGUIPaletteButton*>(made), nullptr);
  EXPECT_EQ(Colours(*static_cast<RGUIPaletteButton*>(made)), Colours(*button));
  // The factory returned a raw pointer that the test must release; here it goes through the
  // deferred deletion controls offer.
  made->DeleteLater();
}

TEST_F(PaletteButtonTest, ReadingKeepsOnlyColorChildrenOfTheFirstPalette) {
  struct Case {
    const char* name;
    const char* children;
    const char* colours;
  };
  // Element names match exactly, case included: both "Colour" and "color" are skipped. A Color
  // without a value still adds a swatch, in opaque black (0,0,0,255), which differs from the
  // no-colour 0,0,0,0.
  const Case cases[] = {
      {"one colour among others",
       "<ColorPalette><Colour Color=\"1,1,1,1\"/><Color Color=\"10,20,30,40\"/>"
       "<color Color=\"2,2,2,2\"/></ColorPalette>",
       "10,20,30,40"},
      {"colour without value", "<ColorPalette><Color/></ColorPalette>", "0,0,0,255"},
      {"second palette ignored",
       "<ColorPalette><Color Color=\"1,2,3,4\"/></ColorPalette>"
       "<ColorPalette><Color Color=\"5,6,7,8\"/></ColorPalette>",
       "1,2,3,4"},
      {"no palette", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RXMLDocument document;
    ASSERT_TRUE(document.Parse(U16(std::string("<PaletteButton ctControlType=\"51\">") +
                                   c.children + "</PaletteButton>")));
    auto button = Three(0);  // what it had goes
    // Loading replaces the list and doesn't append to it. The three starting colours disappear
    // even when the XML has no palette element at all.
    ASSERT_TRUE(button->LoadXml(&document.GetRoot()));
    EXPECT_EQ(Colours(*button), c.colours);
  }
}

TEST_F(PaletteButtonTest, TheFactoryMakesItAndClonesTheButtonOnly) {
  std::unique_ptr<RGUIControl> made(CreateControlByType(51, false));
  ASSERT_NE(dynamic_cast<RGUIPaletteButton*>(made.get()), nullptr);
  auto source = Three(2);
  source->SetText(u"Name");
  source->iCommandId = 7003;
  std::unique_ptr<RGUIControl> clone(RGUIControl::Clone(source.get()));
  auto* copy = dynamic_cast<RGUIPaletteButton*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ctControlType, 51);
  // The source has three colours and the clone none: cloning carries over the general control
  // properties checked below, but not the swatches. Code that needs them must copy them itself.
  EXPECT_EQ(copy->GetColorCount(), 0);
  EXPECT_EQ(copy->iCommandId, 7003);
  EXPECT_EQ(std::u16string(copy->GetText()), u"Name");
}

TEST_F(PaletteButtonTest, SvgWritesTheBackdropWithAMarginThenOnePolygonPerSwatch) {
  struct Case {
    float margin;
    size_t images;
  };
  // A margin of 2 lets the backdrop show, so one image is expected; with 0 the swatches cover it
  // and no image is written.
  for (const Case& c : {Case{2, 1}, Case{0, 0}}) {
    SCOPED_TRACE(c.margin);
    auto button = Three(c.margin);
    button->SetPosition(10, 20);
    RXMLTag svg(u"svg");
    RRectF rect{0, 0, 600, 800};
    button->ExportSvg(rect, 1, &svg);
    std::vector<std::string> names;
    std::vector<std::string> fills;
    for (uint32_t i = 0; i < svg.GetChildCount(); ++i) {
      const RXMLTag* child = svg.GetChildAt(i);
      names.push_back(U8(child->GetName()));
      if (child->GetName() == u"polygon") fills.push_back(U8(*child->GetAttribute(u"fill")));
    }
    // Comparing the whole name list also checks the order: the image has to come before the
    // polygons, because SVG paints later elements on top.
    std::vector<std::string> expected(c.images, "image");
    expected.insert(expected.end(), 3, "polygon");
    EXPECT_EQ(names, expected);
    ASSERT_EQ(fills.size(), 3u);
    // The colourless swatch still gets its polygon, with fill "none", so polygons and swatches
    // keep the same indices.
    EXPECT_EQ(fills[1], "none");
    EXPECT_NE(fills[0], fills[2]);
    // The first swatch's polygon starts at the button's place plus the margin.
    const RXMLTag* first = svg.GetChildAt(static_cast<uint32_t>(c.images));
    const std::string points = U8(*first->GetAttribute(u"points"));
    const std::string start = Number(10 + c.margin) + "," + Number(20 + c.margin);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test. With margin 2 the points must begin with the text for 12 and 22.
    EXPECT_EQ(points.rfind(start, 0), 0u) << points;
  }
}

TEST_F(PaletteButtonTest, PdfFillsEachColouredSwatchAndQpdfAcceptsTheFile) {
  auto button = Three(0);
  HPDF_Doc doc = HPDF_New(nullptr, nullptr);
  ASSERT_NE(doc, nullptr);
  // Without compression the page's drawing operators stay readable in the saved bytes, which the
  // searches below rely on.
  HPDF_SetCompressionMode(doc, HPDF_COMP_NONE);
  HPDF_Page page = HPDF_AddPage(doc);
  HPDF_Page_SetWidth(page, 800);
  HPDF_Page_SetHeight(page, 600);
  // The rectangle gives bottom before right, so 600 is the height and 800 the width, matching the
  // page.
  RRectF rect{0, 0, 600, 800};
  RPdfDoc pdfDoc = doc;
  RPdfPage pdfPage = page;
  button->ExportPdf(rect, 1, nullptr, &pdfDoc, &pdfPage);
  const std::string path = TestEnv::MakeTempDir("pdf") + "/palette.pdf";
  ASSERT_EQ(HPDF_SaveToFile(doc, path.c_str()), HPDF_OK);
  // The document is freed only after saving; the page belongs to it and is not freed separately.
  HPDF_Free(doc);
  const std::string bytes = TestEnv::ReadBytes(path);
  // Red and blue are filled; the swatch without a colour is not.
  EXPECT_NE(bytes.find("1 0 0 rg"), std::string::npos);
  EXPECT_NE(bytes.find("0 0 1 rg"), std::string::npos);
  size_t fills = 0;
  // In PDF a lone "f" fills the current path. The search resumes one character on, not three, so
  // two fills in a row that share a newline are both counted.
  for (size_t at = bytes.find("\nf\n"); at != std::string::npos; at = bytes.find("\nf\n", at + 1))
    ++fills;
  EXPECT_EQ(fills, 2u);
  const std::string check = "timeout 60 qpdf --check '" + path + "' >/dev/null 2>&1";
  // Zero means qpdf ran within the time limit and reported neither errors nor warnings; a machine
  // without qpdf fails here too.
  EXPECT_EQ(std::system(check.c_str()), 0);
}

}  // namespace
