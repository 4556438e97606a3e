// A sheet of labels per skin (Day and Night): static text plain, highlighted
// and clipped; text with icon in the positions 0 to 3; an icon shape alone,
// an icon with its own colour and a state picture. The sheet is drawn,
// probed and saved as a screenshot, then written as SVG (xmllint,
// rsvg-convert) and as PDF (pdftoppm), and the renderings are compared with
// the screen.
#include <gtest/gtest.h>
#include <hpdf.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/ROffscreenTarget.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpritePath.h"
#include "render/RSpriteSvgPdf.h"
#include "render/RSpriteTextSingleline.h"
#include "render/RSvgDocument.h"
#include "support/GLHarness.h"
#include "support/ImageProbe.h"
#include "support/TestEnv.h"

namespace {

using namespace ImageProbe;

// One sheet unit is one pixel in all three renderings: these sizes set the offscreen target, the
// rsvg-convert output and the PDF page. The probes use one set of coordinates for all of them, so
// the sizes must change together.
constexpr int kWidth = 760;
constexpr int kHeight = 380;
// RRectF lists top, left, bottom, right, so the height comes before the width here and in the
// rectangles below.
const RRectF kSheet{0, 0, float(kHeight), float(kWidth)};
const RColorRGBA kShapeFill(240, 150, 40, 255);
// Matches the Diffuse value 0xE63C28FF of the state picture in Build: E6, 3C and 28 are 230, 60
// and 40. kPencilDark matches 0x141414FF in the same way.
const RColorRGBA kStateRed(230, 60, 40, 255);
const RColorRGBA kPencilDark(20, 20, 20, 255);

// The largest difference in a single channel, with alpha ignored. Between (240, 150, 40) and (230,
// 60, 40) the differences are 10, 90 and 0, so the result is 90.
int Distance(const uint8_t* p, const RColorRGBA& c) {
  return std::max({std::abs(p[0] - c.r), std::abs(p[1] - c.g), std::abs(p[2] - c.b)});
}

int Distance(const RColorRGBA& a, const RColorRGBA& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

int Distance(const uint8_t* a, const uint8_t* b) {
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// Counts the pixels whose distance from the colour is at most the tolerance. The rectangle is
// widened to whole pixels and then cut to the picture, so a partly covered edge pixel counts and a
// rectangle outside the picture gives 0.
int CountNear(const Picture& p, const RRectF& r, const RColorRGBA& c, int tolerance) {
  int count = 0;
  for (int y = std::max(0, int(r.top)); y < std::min(p.height, int(std::ceil(r.bottom))); ++y) {
    for (int x = std::max(0, int(r.left)); x < std::min(p.width, int(std::ceil(r.right))); ++x) {
      count += Distance(p.At(x, y), c) <= tolerance;
    }
  }
  return count;
}

// Unlike CountNear this does not cut the rectangle to the picture, so callers must pass one that
// lies inside it. Edges are truncated to whole pixels, and a rectangle without pixels gives a
// default colour instead of a division by zero.
RColorRGBA Mean(const Picture& p, const RRectF& r) {
  double sum[3] = {0, 0, 0};
  int n = 0;
  for (int y = int(r.top); y < int(r.bottom); ++y) {
    for (int x = int(r.left); x < int(r.right); ++x) {
      for (int k = 0; k < 3; ++k) sum[k] += p.At(x, y)[k];
      ++n;
    }
  }
  if (n == 0) return {};
  return RColorRGBA(uint8_t(sum[0] / n), uint8_t(sum[1] / n), uint8_t(sum[2] / n), 255);
}

// Pictures of different sizes count as wholly different, which fails the limits used below. A
// pixel exactly at the threshold still counts as equal.
double DifferentShare(const Picture& a, const Picture& b, int threshold) {
  if (a.width != b.width || a.height != b.height) return 1.0;
  size_t different = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) different += Distance(a.At(x, y), b.At(x, y)) > threshold;
  }
  return double(different) / (double(a.width) * a.height);
}

// The protected sprites, to find where things were placed.
class Label : public RGUIStaticText {
 public:
  // DPI use is off, so the label's margin keeps its unscaled size whatever DPI SetUp sets.
  Label() : RGUIStaticText(false) {}
  using RGUIStaticText::bOverflow;
  using RGUIStaticText::sprText;
};

class IconLabel : public RGUITextWithIcon {
 public:
  IconLabel() : RGUITextWithIcon(false) {}
  using RGUITextWithIcon::sprIcon;
  using RGUITextWithIcon::sprState;
  using RGUITextWithIcon::sprText;
};

// Positions are relative to the parent. The labels are direct children of root, whose position
// Build leaves alone, so the result serves as a box in sheet coordinates.
RRectF ControlBox(const RGUIControl& c) {
  return {c.iRelativeY, c.iRelativeX, c.iRelativeY + c.iHeight, c.iRelativeX + c.iWidth};
}

// A rectangle in a control's frame moved onto the sheet.
RRectF OnSheet(const RGUIControl& c, const RRectF& r) {
  // For the clipped label at x 480, y 20, a rectangle {0, 0, 26, 100} in its own frame becomes
  // {20, 480, 46, 580}.
  return {r.top + c.iRelativeY, r.left + c.iRelativeX, r.bottom + c.iRelativeY,
          r.right + c.iRelativeX};
}

// Where a text sprite's text lies (its own box may be larger).
RRectF TextBox(RSpriteTextSingleline& text) {
  // The result is in the frame of the label that owns the sprite, so it has to go through OnSheet
  // before a picture is probed with it.
  return {text.GetY(), text.GetX(), text.GetY() + text.GetTextHeight(),
          text.GetX() + text.GetTextWidth()};
}

// Holds two layers that are drawn separately: m_cells, the plain backgrounds, and the labels under
// root. Cells always go first, in each output format, because later drawing covers earlier
// drawing.
class LabelSheetTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    InstallGuiCoreHooks();
    RAppInterface::Register(&app);
    SetDpi(150, 150);
    SetScreenRect(kSheet);
    // Refreshes the saved copy of the screen rectangle, which would otherwise keep the value from
    // before SetScreenRect.
    GetSavedScreenRect(true);
    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    RAnimation::Shutdown();
    ASSERT_TRUE(RAnimation::EnumerateAnimations(u""));
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/Misc", u"Icons/Simple/64x64"}));
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();

    m_target = std::make_unique<ROffscreenTarget>(kWidth, kHeight);
    ASSERT_TRUE(m_target->IsComplete());
    RGLCaps::SetViewHeight(kHeight);
    // Normalised device coordinates run from -1 to 1, so one unit is half the target: 380 pixels
    // across and 190 down.
    RGLCaps::SetShaderUnits(kWidth * 0.5f, kHeight * 0.5f);
    UpdateShaderViewUnits();
    glViewport(0, 0, kWidth, kHeight);
  }

  void TearDown() override {
    // GoogleTest calls TearDown even after a fatal failure in SetUp, and then Build has not run
    // and root is still null.
    if (root) {
      root->DeleteLater();
      DeleteQueuedControls();
    }
    RInput::DeliverQueuedMessages();
    // The cells go before the vertex buffer queue is emptied, so that buffers queued by their
    // destruction are deleted in the same pass, while the GL context still exists.
    m_cells.clear();
    DeleteQueuedVertexBuffers();
    RAnimation::UnloadAnimations(nullptr);
    RAnimation::Shutdown();
    m_target.reset();
    RFont::DeleteAllFamilies();
    RAppInterface::Register(nullptr);
    ClearGuiRegistriesAtStart();
    // The colour manager is a singleton and the test ends in the Night skin, so Day is put back
    // for whatever runs next.
    RGUIColorManager::GetInstance().SetSkin(u"Day");
    GLHarness::TearDown();
  }

  // Borrowed pointers to children of root. They dangle once root is deleted, so a Sheet is good
  // for one pass of the skin loop. The index into icons is also the icon position number.
  struct Sheet {
    Label* plain;
    Label* highlighted;
    Label* clipped;
    IconLabel* icons[4];
    IconLabel* shape;
    IconLabel* own;
  };

  // Adds the control to root, which takes it over, and records a cell of the same box. The cell is
  // no child of root, so DrawSheet and the exports must handle m_cells themselves.
  template <typename T>
  T* Place(T* control, float x, float y, float w, float h, const char16_t* text) {
    control->SetPosition(x, y);
    control->SetSize(w, h);
    control->SetText(text);
    root->AddChild(control);
    // A cell of the content colour shows the control's box.
    auto cell = std::make_unique<RSpritePath>();
    cell->SetFade(false);
    cell->bFill = true;
    cell->cFillColor = SkinContent();
    cell->AddRectFromPoints({x, y}, {x + w, y + h});
    m_cells.push_back(std::move(cell));
    return control;
  }

  // Must run after SetSkin: the cells copy the skin colours at the moment they are made. Clearing
  // m_cells drops those of the previous skin.
  Sheet Build() {
    root = new TestControl();
    root->SetSize(float(kWidth), float(kHeight));
    m_cells.clear();
    auto background = std::make_unique<RSpritePath>();
    background->SetFade(false);
    background->bFill = true;
    background->cFillColor = SkinBackground();
    background->AddRectFromPoints({0, 0}, {float(kWidth), float(kHeight)});
    // The background has to be the first cell, since the cells are drawn in the order of the
    // vector and it would cover the ones before it.
    m_cells.push_back(std::move(background));

    Sheet s{};
    s.plain = Place(new Label(), 20, 20, 200, 44, u"Plain label");
    s.highlighted = Place(new Label(), 250, 20, 200, 44, u"Highlighted");
    s.highlighted->SetHighlighted(true);
    s.clipped = Place(new Label(), 480, 20, 140, 44, u"A caption far too long for its box");
    for (Label* l : {s.plain, s.highlighted, s.clipped}) l->SetTextHeight(26);

    const char16_t* names[4] = {u"Above", u"Left", u"Below", u"Right"};
    for (int i = 0; i < 4; ++i) {
      // The boxes start at x 20, 205, 390 and 575. Each is 170 wide, so 15 units separate them and
      // the last ends at 745, inside the sheet.
      s.icons[i] = Place(new IconLabel(), 20 + i * 185.0f, 90, 170, 120, names[i]);
      s.icons[i]->SetIconWithPosition(u"Icons/Simple/64x64/Star", i);
      s.icons[i]->SetContentAlignH(1);
    }
    s.shape = Place(new IconLabel(), 20, 240, 220, 110, u"Shape");
    s.shape->SetIconShape(RGUIShape::kRoundRect, kShapeFill, RColorRGBA(120, 60, 10, 255),
                          RColorRGBA(0, 0, 0, 120), RColorRGBA(150, 255, 255, 255), true, 2, 20, 0,
                          1);
    s.shape->SetContentAlignH(1);
    s.own = Place(new IconLabel(), 260, 240, 260, 60, u"Own colour");
    s.own->SetIconWithPosition(u"Icons/Simple/64x64/Pencil1?Diffuse=0x141414FF", 1);
    s.own->SetStateIconWithPosition(u"Icons/Simple/64x64/Star?Diffuse=0xE63C28FF", 3);
    // A fitted caption would fill the width and cover the state picture.
    s.own->SetTextHeight(24);

    root->ApplySkin();
    // Without fading, a single Tick gives the final picture. That Tick also runs the pending
    // layout, so bOverflow and the sprite boxes are current when the test reads them.
    for (int i = 0; i < root->GetChildCount(); ++i) root->GetChild(i)->SetFade(false);
    for (int i = 0; i < root->GetChildCount(); ++i) root->GetChild(i)->Tick();
    return s;
  }

  Picture DrawSheet() {
    glBindFramebuffer(GL_FRAMEBUFFER, m_target->GetFramebuffer());
    glViewport(0, 0, kWidth, kHeight);
    // Magenta makes an area that nothing covered stand out in the screenshot.
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The application keeps the scissor test on, clipped to the window.
    glEnable(GL_SCISSOR_TEST);
    SetClipRect(kSheet);
    for (auto& cell : m_cells) cell->Draw(kSheet, 1.0f);
    RRectF rect = kSheet;
    for (int i = 0; i < root->GetChildCount(); ++i) root->GetChild(i)->Draw(rect, 1.0f);
    // The rectangle and the clip must come back unchanged, or a control drawn later would be
    // placed or cut by what an earlier one left behind.
    EXPECT_EQ(rect, kSheet);
    EXPECT_EQ(GetCurrentClipRect(), kSheet);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glFinish();
    return ImageProbe::ReadFramebuffer(kWidth, kHeight);
  }

  // What a rendering of the sheet must show (screen, SVG and PDF alike).
  void ExpectSheet(const Picture& p, const Sheet& s, const char* what, bool day) {
    SCOPED_TRACE(what);
    // A failed ASSERT leaves this method but not the test. It has to come first, because the
    // probes below read pixels at fixed places.
    ASSERT_EQ(p.width, kWidth);
    ASSERT_EQ(p.height, kHeight);
    const RColorRGBA text = SkinText();
    const RColorRGBA content = SkinContent();
    EXPECT_LT(Distance(p.At(5, 5), SkinBackground()), 12);
    // Captions show ink of the text colour inside their text boxes.
    for (Label* l : {s.plain, s.highlighted, s.clipped}) {
      EXPECT_GT(CountNear(p, OnSheet(*l, TextBox(*l->sprText)), text, 90), 20)
          << RStringUtils::ToUTF8(l->GetText());
    }
    // The clipped caption stops at its box: beyond it lies the plain cell's
    // neighbour, the background, untouched.
    {
      const RRectF box = ControlBox(*s.clipped);
      // The box spans x 480 to 620. Ink must reach its last 30 units, and none may lie from 622 to
      // 740. The second count uses the wider tolerance, so even faint ink is caught, and the 2
      // units skip the soft edge.
      EXPECT_GT(CountNear(p, {box.top, box.right - 30, box.bottom, box.right}, text, 90), 10);
      EXPECT_EQ(CountNear(p, {box.top, box.right + 2, box.bottom, box.right + 120}, text, 120), 0);
    }
    // The highlight background: cyan over the content under the caption.
    {
      const RRectF box = ControlBox(*s.highlighted);
      // The caption is 26 high and starts at y 20, so it ends at 46. This strip runs from 52 to 60
      // and shows the highlight without ink.
      const RRectF below{box.top + 32, box.left + 4, box.bottom - 4, box.left + 60};
      const RColorRGBA band = Mean(p, below);
      EXPECT_GT(Distance(band, content), 40);
      // Half-transparent cyan lowers red and keeps green and blue high. Over white, an alpha of
      // 127 would give about (128, 255, 255).
      EXPECT_GT(int(band.g), int(band.r) + 40);
      EXPECT_GT(int(band.b), int(band.r) + 40);
      // Beyond the content width the cell is untouched.
      EXPECT_LT(
          Distance(Mean(p, {box.top + 32, box.right - 20, box.bottom - 4, box.right - 4}), content),
          6);
    }
    // Icons in the four positions, in the text colour, placed around their
    // captions.
    for (int i = 0; i < 4; ++i) {
      IconLabel& c = *s.icons[i];
      const RRectF icon = OnSheet(c, c.sprIcon.GetRect());
      const RRectF caption = OnSheet(c, TextBox(*c.sprText));
      EXPECT_GT(CountNear(p, icon, text, 90), 40) << i;
      EXPECT_GT(CountNear(p, caption, text, 90), 10) << i;
      switch (i) {
        case 0:
          EXPECT_LE(icon.bottom, caption.top);
          break;
        case 1:
          EXPECT_LE(icon.right, caption.left);
          break;
        case 2:
          EXPECT_LE(caption.bottom, icon.top);
          break;
        case 3:
          EXPECT_LE(caption.right, icon.left);
          break;
      }
    }
    // The shape alone: its fill in the middle of the icon box.
    {
      const RRectF icon = OnSheet(*s.shape, s.shape->sprIcon.GetRect());
      const RRectF middle{(icon.top + icon.bottom) / 2 - 5, (icon.left + icon.right) / 2 - 5,
                          (icon.top + icon.bottom) / 2 + 5, (icon.left + icon.right) / 2 + 5};
      EXPECT_LT(Distance(Mean(p, middle), kShapeFill), 12);
    }
    // The icon with its own colour keeps it in both skins; the red state
    // picture sits on the right.
    if (day) {
      EXPECT_GT(CountNear(p, OnSheet(*s.own, s.own->sprIcon.GetRect()), kPencilDark, 40), 40);
    }
    const RRectF state = OnSheet(*s.own, s.own->sprState.GetRect());
    EXPECT_GT(CountNear(p, state, kStateRed, 60), 40);
    // The box ends at x 520, so the state picture has to start to the right of 480.
    EXPECT_GT(state.left, ControlBox(*s.own).right - 40);
  }

  TestControl* root = nullptr;
  FakeApp app;
  std::vector<std::unique_ptr<RSpritePath>> m_cells;
  std::unique_ptr<ROffscreenTarget> m_target;
};

TEST_F(LabelSheetTest, SheetPerSkinOnScreenInSvgAndInPdf) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    // On the second pass the previous skin's controls still exist. They are freed here because
    // Build overwrites the pointer.
    if (root) {
      root->DeleteLater();
      DeleteQueuedControls();
      root = nullptr;
    }
    const Sheet s = Build();
    const bool day = name == "Day";
    // The layouts the probes rely on.
    ASSERT_FALSE(s.plain->bOverflow);
    ASSERT_FALSE(s.highlighted->bOverflow);
    ASSERT_TRUE(s.clipped->bOverflow);
    ASSERT_EQ(s.plain->GetTextColor(), SkinText());
    ASSERT_EQ(s.own->GetIconColor(), kPencilDark);
    ASSERT_EQ(s.icons[0]->GetIconColor(), SkinText());
    ASSERT_TRUE(s.own->sprState.IsVisible());

    // ---- Screen ----
    const Picture screen = DrawSheet();
    EXPECT_FALSE(SavePng(name, screen.rgba.data(), screen.width, screen.height, 4).empty());
    ExpectSheet(screen, s, "screen", day);
    // The whole-text highlight tints the caption's box (screen only: the
    // text output carries no highlight).
    {
      const RRectF plain = OnSheet(*s.plain, TextBox(*s.plain->sprText));
      const RRectF lit = OnSheet(*s.highlighted, TextBox(*s.highlighted->sprText));
      EXPECT_GT(Distance(Mean(screen, lit), Mean(screen, plain)), 30);
    }

    // ---- SVG ----
    const std::string dir = TestEnv::ArtifactDir() + "/";
    const std::string svgPath = dir + "LabelSheet" + name + ".svg";
    {
      RSvgDocument svg(kSheet, SkinBackground());
      // SVG paints elements in document order, so the cells are exported before the labels, as on
      // screen.
      for (auto& cell : m_cells) cell->ExportSvg(kSheet, 1.0f, &svg.GetRoot());
      RRectF rect = kSheet;
      for (int i = 0; i < root->GetChildCount(); ++i) {
        root->GetChild(i)->ExportSvg(rect, 1.0f, &svg.GetRoot());
      }
      EXPECT_EQ(rect, kSheet);
      ASSERT_TRUE(svg.SaveToFile(RStringUtils::ToUTF16(svgPath)));
    }
    EXPECT_TRUE(RunTool("xmllint --noout " + Quoted(svgPath))) << svgPath;
    const std::string svgPng = svgPath + ".png";
    ASSERT_TRUE(RunTool("rsvg-convert -w " + std::to_string(kWidth) + " -h " +
                        std::to_string(kHeight) + " -o " + Quoted(svgPng) + " " + Quoted(svgPath)));
    const Picture fromSvg = LoadPng(svgPng);
    ExpectSheet(fromSvg, s, "svg", day);
    // The sheet has 288800 pixels, so 4 percent lets about 11550 differ by more than 60, which
    // leaves room for another rasteriser's edges.
    EXPECT_LT(DifferentShare(screen, fromSvg, 60), 0.04);

    // ---- PDF ----
    const std::string pdfPath = dir + "LabelSheet" + name + ".pdf";
    {
      HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
      ASSERT_NE(pdf, nullptr);
      HPDF_Page page = HPDF_AddPage(pdf);
      // PDF page sizes are in points of 1/72 inch, so rendering at 72 dpi below gives exactly 760
      // by 380 pixels.
      HPDF_Page_SetWidth(page, kWidth);
      HPDF_Page_SetHeight(page, kHeight);
      // One cache serves the cells and the labels of this document, so it is declared outside both
      // loops.
      RPdfImageCache cache;
      for (auto& cell : m_cells) cell->ExportPdf(kSheet, 1.0f, &cache, &pdf, &page);
      RRectF rect = kSheet;
      for (int i = 0; i < root->GetChildCount(); ++i) {
        root->GetChild(i)->ExportPdf(rect, 1.0f, &cache, &pdf, &page);
      }
      ASSERT_EQ(HPDF_SaveToFile(pdf, pdfPath.c_str()), HPDF_OK);
      HPDF_Free(pdf);
    }
    // With -singlefile, pdftoppm adds just ".png" to the output name and no page number, which is
    // the name loaded next.
    ASSERT_TRUE(
        RunTool("pdftoppm -r 72 -png -singlefile " + Quoted(pdfPath) + " " + Quoted(pdfPath)));
    const Picture fromPdf = LoadPng(pdfPath + ".png");
    ExpectSheet(fromPdf, s, "pdf", day);
    EXPECT_LT(DifferentShare(screen, fromPdf, 60), 0.05);
  }
}

}  // namespace
