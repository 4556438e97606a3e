// Shapes on screen, in SVG and in PDF: one sheet per skin with every
// outline type, a shadow, a glow, a glow without outline, a frame drawn
// under its body and a padded shape; probed, saved as screenshots, exported
// and compared with the screen. Also the glow pulse and the drawing order.
#include <gtest/gtest.h>
#include <hpdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RAppClock.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RAppInterface.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/ROffscreenTarget.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteSvgPdf.h"
#include "render/RSvgDocument.h"
#include "render/RTexture.h"
#include "support/GLHarness.h"
#include "support/ImageProbe.h"
#include "support/TestEnv.h"
#include "GuiTestSupport.h"

namespace {

using namespace ImageProbe;

constexpr int kWidth = 840;
constexpr int kHeight = 520;
const RRectF kOrigin{0, 0, kHeight, kWidth};
constexpr int kColumns = 6;
constexpr float kCellWidth = 140;
constexpr float kCellHeight = 120;
// The shape's rectangle inside its cell.
constexpr float kInset = 25;
constexpr float kShapeWidth = 90;
constexpr float kShapeHeight = 64;

int Distance(const uint8_t* a, const RColorRGBA& c) {
  return std::max({std::abs(a[0] - c.r), std::abs(a[1] - c.g), std::abs(a[2] - c.b)});
}
int Distance(const uint8_t* a, const uint8_t* b) {
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// What each cell of the sheet holds.
enum class Extra { None, Shadow, Glow, GlowNoOutline, FrameUnder, Padded };
struct Cell {
  int32_t type;
  Extra extra;
  const char* name;
};

const Cell kCells[] = {
    {0, Extra::None, "ellipse"},         {1, Extra::None, "ellipse with tail"},
    {2, Extra::None, "shield"},          {3, Extra::None, "heart"},
    {4, Extra::None, "rectangle"},       {5, Extra::None, "rounded rectangle"},
    {6, Extra::None, "one sharp corner"}, {7, Extra::None, "pointer"},
    {8, Extra::None, "hexagon"},         {9, Extra::None, "upright hexagon"},
    {10, Extra::None, "octagon"},        {11, Extra::None, "seven lobes"},
    {12, Extra::None, "six lobes"},      {13, Extra::None, "diamond"},
    {14, Extra::None, "triangle"},       {15, Extra::None, "star"},
    {16, Extra::GlowNoOutline, "none"},  {17, Extra::None, "parallelogram"},
    {5, Extra::Shadow, "shadow"},        {5, Extra::Glow, "glow"},
    {5, Extra::FrameUnder, "frame under body"}, {4, Extra::Padded, "padded"},
};
constexpr size_t kCellCount = sizeof(kCells) / sizeof(kCells[0]);

RPointF CellOrigin(size_t k) {
  return {10 + float(k % kColumns) * kCellWidth, 10 + float(k / kColumns) * kCellHeight};
}

// Share of clearly differing pixels, leaving out the cells whose look is
// meant to differ in the exports (shadow, glow, a frame under its body).
double DifferentShare(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return 1.0;
  size_t different = 0, compared = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const int column = int((x - 10) / kCellWidth), row = int((y - 10) / kCellHeight);
      const size_t k = size_t(row) * kColumns + size_t(column);
      if (x >= 10 && y >= 10 && column < kColumns && k < kCellCount &&
          kCells[k].extra != Extra::None && kCells[k].extra != Extra::Padded) {
        continue;
      }
      ++compared;
      different += Distance(a.At(x, y), b.At(x, y)) > 60;
    }
  }
  return double(different) / double(compared);
}

// The skin's colours for the sheet.
struct Palette {
  RColorRGBA background, back, frame, shadow, selection;
};

Palette SkinPalette() {
  return {SkinBackground(), SkinAccentLight(), SkinAccentDark(), RColorRGBA(0, 0, 0, 150),
          SkinAccent()};
}

class RGUIShapeGlTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    InstallGuiCoreHooks();
    RAppInterface::Register(&m_app);
    SetDpi(150, 150);
    SetScreenRect(kOrigin);
    GetSavedScreenRect(true);
    // The frame clock counts from system start, as the sprites' fade clock.
    RAppClock::SetFrameTime(MonotonicMilliseconds());
    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    m_target = std::make_unique<ROffscreenTarget>(kWidth, kHeight);
    ASSERT_TRUE(m_target->IsComplete());
    glViewport(0, 0, kWidth, kHeight);
    RGLCaps::SetShaderUnits(kWidth * 0.5f, kHeight * 0.5f);
    UpdateShaderViewUnits();
  }

  void TearDown() override {
    m_shapes.clear();
    DeleteQueuedVertexBuffers();
    m_target.reset();
    RGUIColorManager::GetInstance().SetSkin(u"Night");
    RAppInterface::Register(nullptr);
    GLHarness::TearDown();
  }

  void BuildSheet(const Palette& p) {
    m_shapes.clear();
    for (size_t k = 0; k < kCellCount; ++k) {
      const Cell& cell = kCells[k];
      RGUIShape& s = m_shapes.emplace_back();
      s.cBackColor = p.back;
      s.cFrameColor = p.frame;
      s.cShadowColor = p.shadow;
      s.cSelectionColor = p.selection;
      s.SetTypeAndCorners(cell.type, cell.type == 17 ? 0 : 10, cell.type == 6 ? 8 : 7, 0, 0);
      s.bDoShadow = cell.extra == Extra::Shadow;
      s.bSelected = cell.extra == Extra::Glow || cell.extra == Extra::GlowNoOutline;
      if (cell.extra == Extra::Shadow) s.rShadowFrame = {4, 4, 8, 8};
      if (cell.extra == Extra::Padded) s.rPadding = {6, 12, 6, 12};
      const RPointF o = CellOrigin(k);
      s.SetBounds(o.x + kInset, o.y + kInset, kShapeWidth, kShapeHeight);
      if (cell.extra == Extra::FrameUnder) {
        // A wide frame of another colour, ordered as if it were the body's
        // own: the body covers its inner half.
        s.fFrameThickness = 10;
        s.SetBounds(o.x + kInset, o.y + kInset, kShapeWidth, kShapeHeight);
        s.bFrameEqualsBack = true;
      }
    }
  }

  Picture DrawSheet(const Palette& p, int frames) {
    Picture picture;
    for (int i = 0; i < frames; ++i) {
      // Paths fade in over the frame clock.
      RAppClock::SetFrameTime(std::max(RAppClock::GetFrameTime(), MonotonicMilliseconds()) + 40);
      glBindFramebuffer(GL_FRAMEBUFFER, m_target->GetFramebuffer());
      glViewport(0, 0, kWidth, kHeight);
      glClearColor(p.background.r / 255.0f, p.background.g / 255.0f, p.background.b / 255.0f, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      for (RGUIShape& s : m_shapes) s.Draw(kOrigin, 1.0f);
      glDisable(GL_BLEND);
      glFinish();
    }
    picture = ReadFramebuffer(kWidth, kHeight);
    return picture;
  }

  // The box of pixels that differ from the background inside cell k.
  static void InkBox(const Picture& pic, size_t k, const RColorRGBA& background, int& left,
                     int& top, int& right, int& bottom) {
    const RPointF o = CellOrigin(k);
    left = top = 1 << 20;
    right = bottom = -1;
    for (int y = int(o.y); y < int(o.y + kCellHeight); ++y) {
      for (int x = int(o.x); x < int(o.x + kCellWidth); ++x) {
        if (Distance(pic.At(x, y), background) <= 40) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }

  // What every rendering of the sheet shows: bodies in the back colour,
  // frames in the frame colour, the background around them.
  static void ExpectSheetContent(const Picture& pic, const Palette& p, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(pic.width, kWidth);
    ASSERT_EQ(pic.height, kHeight);
    for (size_t k = 0; k < kCellCount; ++k) {
      const Cell& cell = kCells[k];
      SCOPED_TRACE(cell.name);
      const RPointF o = CellOrigin(k);
      const int cx = int(o.x + kInset + kShapeWidth / 2);
      const int cy = int(o.y + kInset + kShapeHeight / 2);
      // The cell's corner is background.
      EXPECT_LT(Distance(pic.At(int(o.x) + 2, int(o.y) + 2), p.background), 12);
      if (cell.type == 16) continue;  // no body
      // Inside the body (the heart's middle lies in its notch's shadow:
      // probe lower).
      EXPECT_LT(Distance(pic.At(cx, cell.type == 3 ? cy + 8 : cy), p.back), 16);
    }
    // The rectangle's top edge carries the frame colour.
    const RPointF r = CellOrigin(4);
    EXPECT_LT(Distance(pic.At(int(r.x + kInset + kShapeWidth / 2), int(r.y + kInset)), p.frame),
              70);
  }

  // Draws, probes, saves and exports the sheet in one skin.
  void SheetOnScreenInSvgAndInPdf(const std::u16string& skinName);

  FakeApp m_app;
  std::vector<RGUIShape> m_shapes;
  std::unique_ptr<ROffscreenTarget> m_target;
};

void RGUIShapeGlTest::SheetOnScreenInSvgAndInPdf(const std::u16string& skinName) {
  const std::string skin = RStringUtils::ToUTF8(skinName);
  ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skinName));
  const Palette p = SkinPalette();
  BuildSheet(p);

  // ---- Screen ----
  const Picture screen = DrawSheet(p, 12);
  EXPECT_FALSE(SavePng(skin, screen.rgba.data(), kWidth, kHeight, 4).empty());
  ExpectSheetContent(screen, p, "screen");
  auto cellPixel = [&](const Picture& pic, size_t k, float dx, float dy) {
    const RPointF o = CellOrigin(k);
    return pic.At(int(o.x + kInset + dx), int(o.y + kInset + dy));
  };
  // Shapes without shadow leave the background just outside their bottom
  // right; the shadow cell darkens it.
  EXPECT_LT(Distance(cellPixel(screen, 4, kShapeWidth + 4, kShapeHeight + 4), p.background), 8);
  EXPECT_GT(Distance(cellPixel(screen, 18, kShapeWidth + 4, kShapeHeight + 4), p.background),
            12);
  // The glow tints the background beside the body; the outline-less cell
  // shows its glow ellipse filled with the selection colour.
  EXPECT_GT(Distance(cellPixel(screen, 19, kShapeWidth + 5, kShapeHeight / 2), p.background),
            12);
  EXPECT_LT(Distance(cellPixel(screen, 16, kShapeWidth / 2, kShapeHeight / 2), p.selection), 16);
  EXPECT_LT(Distance(cellPixel(screen, 4, kShapeWidth + 5, kShapeHeight / 2), p.background), 8);
  // A frame ordered under the body shows only its outer half: just inside
  // the edge is body, just outside is frame.
  EXPECT_LT(Distance(cellPixel(screen, 20, kShapeWidth / 2, 3), p.back), 24);
  EXPECT_LT(Distance(cellPixel(screen, 20, kShapeWidth / 2, -3), p.frame), 40);
  // The padded body lies inside its rectangle by the padding.
  int l, t, r, b;
  InkBox(screen, 21, p.background, l, t, r, b);
  const RPointF po = CellOrigin(21);
  EXPECT_NEAR(l, po.x + kInset + 12, 2);
  EXPECT_NEAR(r, po.x + kInset + kShapeWidth - 12, 2);
  EXPECT_NEAR(t, po.y + kInset + 6, 2);
  EXPECT_NEAR(b, po.y + kInset + kShapeHeight - 6, 2);

  // ---- SVG ----
  const std::string dir = TestEnv::ArtifactDir() + "/RGUIShape_" + skin;
  const std::string svgPath = dir + ".svg";
  RSvgDocument svg(kOrigin, p.background);
  for (const RGUIShape& s : m_shapes) s.ExportSvg(kOrigin, 1.0f, &svg.GetRoot());
  ASSERT_TRUE(svg.SaveToFile(RStringUtils::ToUTF16(svgPath)));
  EXPECT_TRUE(RunTool("xmllint --noout " + Quoted(svgPath))) << svgPath;
  const std::string svgPng = dir + ".svg.png";
  // The document's background is a CSS style, which rsvg-convert ignores.
  const std::string background =
      RStringUtils::ToUTF8(p.background.ToHexString(u"#", false));
  ASSERT_TRUE(RunTool("rsvg-convert -b '" + background + "' -w " + std::to_string(kWidth) + " -h " +
                      std::to_string(kHeight) + " -o " + Quoted(svgPng) + " " + Quoted(svgPath)));
  const Picture fromSvg = LoadPng(svgPng);
  ExpectSheetContent(fromSvg, p, "svg");

  // ---- PDF ----
  const std::string pdfPath = dir + ".pdf";
  HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
  ASSERT_NE(pdf, nullptr);
  HPDF_Page page = HPDF_AddPage(pdf);
  HPDF_Page_SetWidth(page, kWidth);
  HPDF_Page_SetHeight(page, kHeight);
  HPDF_Page_SetRGBFill(page, p.background.r / 255.0f, p.background.g / 255.0f,
                       p.background.b / 255.0f);
  HPDF_Page_Rectangle(page, 0, 0, kWidth, kHeight);
  HPDF_Page_Fill(page);
  RPdfImageCache cache;
  for (const RGUIShape& s : m_shapes) s.ExportPdf(kOrigin, 1.0f, &cache, &pdf, &page);
  ASSERT_EQ(HPDF_SaveToFile(pdf, pdfPath.c_str()), HPDF_OK);
  HPDF_Free(pdf);
  ASSERT_TRUE(RunTool("pdftoppm -r 72 -png -singlefile " + Quoted(pdfPath) + " " +
                      Quoted(dir + ".pdf")));
  const Picture fromPdf = LoadPng(dir + ".pdf.png");
  ExpectSheetContent(fromPdf, p, "pdf");

  // Outlines land where the screen has them: the padded shape's box, and
  // the whole sheet apart from shadow and glow, which are not exported.
  for (const Picture* exported : {&fromSvg, &fromPdf}) {
    int el, et, er, eb;
    InkBox(*exported, 21, p.background, el, et, er, eb);
    EXPECT_NEAR(el, l, 2);
    EXPECT_NEAR(et, t, 2);
    EXPECT_NEAR(er, r, 2);
    EXPECT_NEAR(eb, b, 2);
    EXPECT_LT(DifferentShare(screen, *exported), 0.01);
  }
  // No glow or shadow in the exports.
  EXPECT_LT(Distance(cellPixel(fromSvg, 19, kShapeWidth + 5, kShapeHeight / 2), p.background), 8);
  EXPECT_LT(Distance(cellPixel(fromPdf, 18, kShapeWidth + 4, kShapeHeight + 4), p.background), 8);
  std::printf("%s: differing pixels svg %.4f, pdf %.4f\n", skin.c_str(),
              DifferentShare(screen, fromSvg), DifferentShare(screen, fromPdf));
}

TEST_F(RGUIShapeGlTest, DaySheetOnScreenInSvgAndInPdf) { SheetOnScreenInSvgAndInPdf(u"Day"); }

TEST_F(RGUIShapeGlTest, NightSheetOnScreenInSvgAndInPdf) {
  SheetOnScreenInSvgAndInPdf(u"Night");
}

// The pulse advances once per drawn frame: 0, 7, ... 252, 255, 248, ...
// down to 0 and up again; the glow path takes each value as its alpha.
TEST_F(RGUIShapeGlTest, GlowPulsesOncePerDrawnFrame) {
  m_shapes.emplace_back();
  RGUIShape& s = m_shapes.back();
  s.SetType(5);
  s.bSelected = true;
  s.bGlowSelection = true;
  s.SetBounds(100, 100, 120, 60);
  EXPECT_EQ(s.iGlowAlpha, 0);
  std::vector<int32_t> seen;
  const Palette p{RColorRGBA(255, 255, 255, 255), {}, {}, {}, {}};
  for (int i = 0; i < 80; ++i) {
    DrawSheet(p, 1);
    seen.push_back(s.iGlowAlpha);
    ASSERT_EQ(s.pathGlow.uTargetAlpha, s.iGlowAlpha);
  }
  std::vector<int32_t> expected;
  for (int a = 7; a <= 252; a += 7) expected.push_back(a);  // 36 frames up
  expected.push_back(255);                                   // 259 clamped
  for (int a = 248; a >= 3; a -= 7) expected.push_back(a);
  expected.push_back(0);                                     // -4 clamped
  for (int a = 7; expected.size() < seen.size(); a += 7) expected.push_back(a);
  EXPECT_EQ(seen, expected);
  // Not selected, or hidden: the pulse stands still.
  s.bSelected = false;
  const int32_t still = s.iGlowAlpha;
  DrawSheet(p, 3);
  EXPECT_EQ(s.iGlowAlpha, still);
  // SetAlpha leaves a pulsing glow's alpha alone.
  s.SetAlpha(10);
  EXPECT_EQ(s.pathGlow.uTargetAlpha, still);
}

// A shape without outline (type -1) draws nothing until it is selected;
// then its glow ellipse shows.
TEST_F(RGUIShapeGlTest, NoOutlineDrawsOnlyItsGlowWhenSelected) {
  const RColorRGBA white(255, 255, 255, 255);
  const Palette p{white, {}, {}, {}, {}};
  m_shapes.emplace_back();
  m_shapes.back().SetBounds(100, 100, 120, 60);
  Picture pic = DrawSheet(p, 12);
  EXPECT_LT(Distance(pic.At(160, 130), white), 3);
  m_shapes.back().bSelected = true;
  pic = DrawSheet(p, 12);
  SavePng("selected", pic.rgba.data(), kWidth, kHeight, 4);
  EXPECT_LT(Distance(pic.At(160, 130), RColorRGBA(150, 255, 255, 255)), 12);
  // Hidden shapes fade out and then draw nothing.
  m_shapes.back().SetHidden(true);
  pic = DrawSheet(p, 12);
  EXPECT_LT(Distance(pic.At(160, 130), white), 3);
}

// With a moved owner rectangle and a scale divisor, the drawn body and the
// exported outline cover the same pixels.
TEST_F(RGUIShapeGlTest, DrawnAndExportedAtTheSamePlaceUnderAScale) {
  const RColorRGBA white(255, 255, 255, 255);
  m_shapes.emplace_back();
  RGUIShape& s = m_shapes.back();
  s.SetType(4);
  s.bDoShadow = false;
  s.rPadding = {10, 20, 10, 20};
  s.SetBounds(40, 60, 240, 120);  // body (60, 70) 200 x 100
  const RRectF owner{100, 150, 400, 600};
  const float scale = 2;
  glBindFramebuffer(GL_FRAMEBUFFER, m_target->GetFramebuffer());
  Picture screen;
  for (int i = 0; i < 12; ++i) {
    RAppClock::SetFrameTime(std::max(RAppClock::GetFrameTime(), MonotonicMilliseconds()) + 40);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    s.Draw(owner, scale);
    glDisable(GL_BLEND);
  }
  glFinish();
  screen = ReadFramebuffer(kWidth, kHeight);
  SavePng("screen", screen.rgba.data(), kWidth, kHeight, 4);
  // The body's middle: (150 + (60 + 100) / 2, 100 + (70 + 50) / 2).
  EXPECT_LT(Distance(screen.At(230, 160), RColorRGBA(230, 230, 255, 255)), 12);
  EXPECT_LT(Distance(screen.At(186, 141), RColorRGBA(230, 230, 255, 255)), 12);
  EXPECT_LT(Distance(screen.At(174, 160), white), 12);

  const std::string path = TestEnv::ArtifactDir() + "/RGUIShape_scaled.svg";
  RSvgDocument svg(kOrigin, white);
  s.ExportSvg(owner, scale, &svg.GetRoot());
  ASSERT_TRUE(svg.SaveToFile(RStringUtils::ToUTF16(path)));
  ASSERT_TRUE(RunTool("rsvg-convert -b '#FFFFFF' -w " + std::to_string(kWidth) + " -h " +
                      std::to_string(kHeight) + " -o " + Quoted(path + ".png") + " " +
                      Quoted(path)));
  const Picture fromSvg = LoadPng(path + ".png");
  auto box = [&](const Picture& pic, int& l, int& t, int& r, int& b) {
    l = t = 1 << 20;
    r = b = -1;
    for (int y = 0; y < pic.height; ++y) {
      for (int x = 0; x < pic.width; ++x) {
        if (Distance(pic.At(x, y), white) <= 40) continue;
        l = std::min(l, x);
        r = std::max(r, x);
        t = std::min(t, y);
        b = std::max(b, y);
      }
    }
  };
  int l, t, r, b, el, et, er, eb;
  box(screen, l, t, r, b);
  box(fromSvg, el, et, er, eb);
  EXPECT_NEAR(l, 180, 2);
  EXPECT_NEAR(t, 135, 2);
  EXPECT_NEAR(r, 280, 2);
  EXPECT_NEAR(b, 185, 2);
  EXPECT_NEAR(el, l, 2);
  EXPECT_NEAR(et, t, 2);
  EXPECT_NEAR(er, r, 2);
  EXPECT_NEAR(eb, b, 2);
}

}  // namespace
