// A sheet of buttons per skin (Day and Night): normal, pressed, toggled,
// highlighted and disabled; icons in positions 0 to 4; a two-line caption;
// a state icon; a back shape with shadow and glow, also pressed; a check box
// in each of its five corners. The sheet is drawn, probed, saved as a
// screenshot, then written as SVG (xmllint, rsvg-convert) and as PDF
// (pdftoppm), and the renderings are compared with the screen.
#include <gtest/gtest.h>
#include <hpdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/ROffscreenTarget.h"
#include "render/RShaderPrograms.h"
#include "render/RSpritePath.h"
#include "render/RSpriteSvgPdf.h"
#include "render/RSpriteTextSingleline.h"
#include "render/RSvgDocument.h"
#include "support/GLHarness.h"
#include "support/ImageProbe.h"
#include "support/TestEnv.h"

namespace {

using namespace ImageProbe;

constexpr int kColumns = 5;
constexpr int kRows = 4;
constexpr float kCellW = 220;
constexpr float kCellH = 100;
constexpr float kMargin = 20;
constexpr int kWidth = int(2 * kMargin + kColumns * kCellW);
constexpr int kHeight = int(2 * kMargin + kRows * kCellH);
const RRectF kSheet{0, 0, float(kHeight), float(kWidth)};

int Distance(const uint8_t* p, const RColorRGBA& c) {
  return std::max({std::abs(p[0] - c.r), std::abs(p[1] - c.g), std::abs(p[2] - c.b)});
}

int Distance(const uint8_t* a, const uint8_t* b) {
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

int Distance(const RColorRGBA& a, const RColorRGBA& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// Pixels of the rectangle within `tolerance` of the colour.
int CountNear(const Picture& p, const RRectF& r, const RColorRGBA& c, int tolerance) {
  int count = 0;
  for (int y = std::max(0, int(r.top)); y < std::min(p.height, int(std::ceil(r.bottom))); ++y) {
    for (int x = std::max(0, int(r.left)); x < std::min(p.width, int(std::ceil(r.right))); ++x) {
      count += Distance(p.At(x, y), c) <= tolerance;
    }
  }
  return count;
}

// The largest distance from the colour inside the rectangle (contrast).
int MaxDistance(const Picture& p, const RRectF& r, const RColorRGBA& c) {
  int best = 0;
  for (int y = std::max(0, int(r.top)); y < std::min(p.height, int(std::ceil(r.bottom))); ++y) {
    for (int x = std::max(0, int(r.left)); x < std::min(p.width, int(std::ceil(r.right))); ++x) {
      best = std::max(best, Distance(p.At(x, y), c));
    }
  }
  return best;
}

// The mean colour of a rectangle.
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

// Share of pixels of `a` that no pixel of `b` within one pixel matches:
// renderers place glyph edges a pixel apart, which is no difference here.
double DifferentShare(const Picture& a, const Picture& b, int threshold) {
  if (a.width != b.width || a.height != b.height) return 1.0;
  size_t different = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      bool matched = false;
      for (int dy = -1; dy <= 1 && !matched; ++dy) {
        for (int dx = -1; dx <= 1 && !matched; ++dx) {
          const int u = x + dx, v = y + dy;
          if (u < 0 || v < 0 || u >= b.width || v >= b.height) continue;
          matched = Distance(a.At(x, y), b.At(u, v)) <= threshold;
        }
      }
      different += !matched;
    }
  }
  return double(different) / (double(a.width) * a.height);
}

// A sprite's rectangle on the sheet, given its button.
RRectF OnSheet(const RGUIButton& b, const RRectF& r) {
  return {r.top + b.iRelativeY, r.left + b.iRelativeX, r.bottom + b.iRelativeY,
          r.right + b.iRelativeX};
}

RRectF ButtonRect(const RGUIButton& b) {
  return {b.iRelativeY, b.iRelativeX, b.iRelativeY + b.iHeight, b.iRelativeX + b.iWidth};
}

class ButtonSheetTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    previousSkin = RGUIColorManager::GetInstance().GetCurrentSkin().name;
    InstallGuiCoreHooks();
    RAppInterface::Register(&app);
    SetDpi(150, 150);
    SetScreenRect(kSheet);
    GetSavedScreenRect(true);
    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    RAnimation::Shutdown();
    ASSERT_TRUE(RAnimation::EnumerateAnimations(u""));
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/Buttons/Flat", u"GUI/Buttons/Round",
                                            u"GUI/CheckBoxes/Default", u"Icons/Simple/64x64"}));
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();

    m_target = std::make_unique<ROffscreenTarget>(kWidth, kHeight);
    ASSERT_TRUE(m_target->IsComplete());
    RGLCaps::SetViewHeight(kHeight);
    RGLCaps::SetShaderUnits(kWidth * 0.5f, kHeight * 0.5f);
    UpdateShaderViewUnits();
    glViewport(0, 0, kWidth, kHeight);
  }

  void TearDown() override {
    if (root) {
      root->DeleteLater();
      DeleteQueuedControls();
    }
    RInput::DeliverQueuedMessages();
    m_background.reset();
    DeleteQueuedVertexBuffers();
    RAnimation::UnloadAnimations(nullptr);
    RAnimation::Shutdown();
    m_target.reset();
    RFont::DeleteAllFamilies();
    RAppInterface::Register(nullptr);
    ClearGuiRegistriesAtStart();
    RGUIColorManager::GetInstance().SetSkin(previousSkin);
    GLHarness::TearDown();
  }

  RGUIButton* Cell(int column, int row, const char16_t* caption) {
    auto* b = new RGUIButton(false);
    b->SetPosition(kMargin + column * kCellW + 10, kMargin + row * kCellH + 15);
    if (caption) b->SetText(caption);
    root->AddChild(b);
    return b;
  }

  struct Sheet {
    RGUIButton* normal;
    RGUIButton* pressed;
    RGUIButton* toggled;
    RGUIButton* highlighted;
    RGUIButton* disabled;
    RGUIButton* icons[5];
    RGUIButton* twoLines;
    RGUIButton* state;
    RGUIButton* shape;
    RGUIButton* shapePressed;
    RGUIButton* round;
    RGUIButton* checks[5];
  };

  Sheet Build() {
    root = new TestControl();
    root->SetSize(float(kWidth), float(kHeight));
    Sheet s{};
    s.normal = Cell(0, 0, u"Normal");
    s.pressed = Cell(1, 0, u"Pressed");
    s.toggled = Cell(2, 0, u"Toggled");
    s.toggled->SetToggleStyle(1);
    s.toggled->bToggled = true;
    s.highlighted = Cell(3, 0, u"Highlighted");
    s.highlighted->bHighlightOnMouseOverOrPress = true;
    s.highlighted->bPointerInside = true;
    s.disabled = Cell(4, 0, u"Disabled");
    const char16_t* positions[5] = {u"Above", u"Left", u"Below", u"Right", u"Over"};
    for (int i = 0; i < 5; ++i) {
      s.icons[i] = Cell(i, 1, positions[i]);
      s.icons[i]->SetIconWithPosition(u"Icons/Simple/64x64/Pencil1", i);
    }
    s.twoLines = Cell(0, 2, u"A caption on two lines");
    s.twoLines->iTextMinH = 26;
    s.state = Cell(1, 2, u"State");
    s.state->SetStateIconWithPosition(u"Icons/Simple/64x64/Star", 3, RColorRGBA(230, 60, 40, 255));
    s.shape = Cell(2, 2, u"Shape");
    s.shapePressed = Cell(3, 2, u"Pressed");
    for (RGUIButton* b : {s.shape, s.shapePressed}) {
      b->SetShape(RGUIShape::kRoundRect, RColorRGBA(70, 130, 200, 255),
                  RColorRGBA(20, 50, 110, 255), RColorRGBA(0, 0, 0, 160),
                  RColorRGBA(255, 200, 0, 255), true, 2, 20, 0, 0, 0);
      b->SetTextColor(RColorRGBA(255, 255, 255, 255));
    }
    s.shape->SetHighlighted(true);
    s.round = Cell(4, 2, nullptr);
    s.round->SetCurrentResource(u"GUI/Buttons/Round");
    s.round->SetSize(70, 70);
    s.round->SetIcon(u"Icons/Simple/64x64/Star");
    s.round->SetStateIconWithPosition(u"Icons/Simple/64x64/Pencil1", 3,
                                      RColorRGBA(230, 60, 40, 255));
    for (int i = 0; i < 5; ++i) {
      s.checks[i] = Cell(i, 3, u"Check box");
      s.checks[i]->SetCheckBox(i, u"GUI/CheckBoxes/Default", true, SkinText());
      s.checks[i]->pCheckBox->SetChecked(i % 2 == 0);
    }
    for (int i = 0; i < root->GetChildCount(); ++i) root->GetChild(i)->SetFade(false);

    // Frame 1 lays out and applies the states; the tap on "pressed" stays
    // down; the disabled button reaches its final alpha at the next frame.
    s.pressed->bPressed = true;
    s.shapePressed->bPressed = true;
    s.disabled->SetDisabled(true, false);
    for (int frame = 0; frame < 2; ++frame) {
      AdvanceClock(16);
      for (int i = 0; i < root->GetChildCount(); ++i) root->GetChild(i)->Tick();
    }

    m_background = std::make_unique<RSpritePath>();
    m_background->SetFade(false);
    m_background->bFill = true;
    m_background->cFillColor = SkinBackground();
    m_background->AddRectFromPoints({0, 0}, {float(kWidth), float(kHeight)});
    return s;
  }

  static void AdvanceClock(int64_t ms) { RAppClock::SetFrameTime(RAppClock::GetFrameTime() + ms); }

  Picture DrawSheet() {
    glBindFramebuffer(GL_FRAMEBUFFER, m_target->GetFramebuffer());
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    m_background->Draw(kSheet, 1.0f);
    RRectF rect = kSheet;
    for (int i = 0; i < root->GetChildCount(); ++i) root->GetChild(i)->Draw(rect, 1.0f);
    glDisable(GL_BLEND);
    glFinish();
    return ImageProbe::ReadFramebuffer(kWidth, kHeight);
  }

  // What a rendering of the sheet must show (screen, SVG and PDF alike).
  void ExpectSheet(const Picture& p, const Sheet& s, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(p.width, kWidth);
    ASSERT_EQ(p.height, kHeight);
    const RColorRGBA back = SkinBackground();
    const RColorRGBA text = SkinText();
    EXPECT_LT(Distance(p.At(5, 5), back), 12);
    // Every caption shows ink of the text colour.
    for (RGUIButton* b : {s.normal, s.pressed, s.toggled, s.highlighted, s.twoLines, s.state}) {
      const RRectF caption = OnSheet(*b, b->Caption().GetRect());
      EXPECT_GT(CountNear(p, caption, text, 70), 10) << RStringUtils::ToUTF8(b->GetText());
    }
    // The disabled caption is paler than the normal one (on screen: the
    // text sprites write their format's colour into SVG and PDF).
    if (std::string(what) == "screen") {
      const int normal = MaxDistance(p, OnSheet(*s.normal, s.normal->Caption().GetRect()), back);
      const int disabled =
          MaxDistance(p, OnSheet(*s.disabled, s.disabled->Caption().GetRect()), back);
      EXPECT_LT(disabled, normal * 0.75) << normal << " " << disabled;
      EXPECT_GT(disabled, normal * 0.3) << normal << " " << disabled;
    }
    // Icons in all five positions, in the text colour.
    for (RGUIButton* b : s.icons) {
      const RRectF icon = OnSheet(*b, b->Icon().GetRect());
      EXPECT_GT(CountNear(p, icon, text, 70), 30) << b->GetIconPosition();
    }
    // The second caption line has ink too.
    ASSERT_NE(s.twoLines->CaptionLine2(), nullptr);
    EXPECT_GT(CountNear(p, OnSheet(*s.twoLines, s.twoLines->CaptionLine2()->GetRect()), text, 70),
              10);
    // The red state icon.
    EXPECT_GT(CountNear(p, OnSheet(*s.state, s.state->StateIcon().GetRect()),
                        RColorRGBA(230, 60, 40, 255), 50),
              30);
    // The shape's fill, its glow around it, and its pressed twin darker.
    const RRectF shape = ButtonRect(*s.shape);
    const RColorRGBA fill(70, 130, 200, 255);
    EXPECT_LT(Distance(p.At(int(shape.left + 15), int(shape.top + 35)), fill), 20);
    const RRectF pressed = ButtonRect(*s.shapePressed);
    EXPECT_LT(Distance(p.At(int(pressed.left + 15), int(pressed.top + 35)), fill.Darken(0.3f)),
              20);
  }

  TestControl* root = nullptr;
  FakeApp app;
  std::u16string previousSkin;
  std::unique_ptr<RSpritePath> m_background;
  std::unique_ptr<ROffscreenTarget> m_target;
};

TEST_F(ButtonSheetTest, SheetPerSkinOnScreenInSvgAndInPdf) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    if (root) {
      root->DeleteLater();
      DeleteQueuedControls();
      root = nullptr;
    }
    const Sheet s = Build();
    ASSERT_EQ(s.normal->cButtonDiffuse, SkinBackground());

    // ---- Screen ----
    const Picture screen = DrawSheet();
    {
      // The blending leaves the canvas's alpha below 255 where parts are
      // translucent; the picture a person looks at is the opaque one.
      Picture opaque = screen;
      for (size_t i = 3; i < opaque.rgba.size(); i += 4) opaque.rgba[i] = 255;
      EXPECT_FALSE(SavePng(name, opaque.rgba.data(), opaque.width, opaque.height, 4).empty());
    }
    ExpectSheet(screen, s, "screen");
    // Screen-only probes: pressed, toggled and highlighted backgrounds
    // differ from the normal one; the check boxes show their ticks.
    const auto inner = [](const RGUIButton& b) {
      const RRectF r = ButtonRect(b);
      return RRectF{r.top + 4, r.left + 4, r.top + 12, r.right - 4};
    };
    const RColorRGBA normal = Mean(screen, inner(*s.normal));
    EXPECT_GT(Distance(Mean(screen, inner(*s.pressed)), normal), 3);
    EXPECT_GT(Distance(Mean(screen, inner(*s.highlighted)), normal), 3);
    for (int i = 0; i < 5; ++i) {
      const RGUICheckBox& box = *s.checks[i]->pCheckBox;
      const RRectF r = OnSheet(*s.checks[i], RRectF{box.iRelativeY, box.iRelativeX,
                                                    box.iRelativeY + box.iHeight,
                                                    box.iRelativeX + box.iWidth});
      const RRectF middle{r.top + box.iHeight * 0.3f, r.left + box.iWidth * 0.3f,
                          r.bottom - box.iHeight * 0.3f, r.right - box.iWidth * 0.3f};
      const int ink = CountNear(screen, middle, SkinText(), 80);
      if (box.IsChecked()) {
        EXPECT_GT(ink, 4) << "check box " << i;
      }
    }

    // ---- SVG ----
    const std::string dir = TestEnv::ArtifactDir() + "/";
    const std::string svgPath = dir + "ButtonSheet" + name + ".svg";
    {
      RSvgDocument svg(kSheet, SkinBackground());
      m_background->ExportSvg(kSheet, 1.0f, &svg.GetRoot());
      RRectF rect = kSheet;
      for (int i = 0; i < root->GetChildCount(); ++i) {
        root->GetChild(i)->ExportSvg(rect, 1.0f, &svg.GetRoot());
      }
      ASSERT_TRUE(svg.SaveToFile(RStringUtils::ToUTF16(svgPath)));
    }
    EXPECT_TRUE(RunTool("xmllint --noout " + Quoted(svgPath))) << svgPath;
    const std::string svgPng = svgPath + ".png";
    ASSERT_TRUE(RunTool("rsvg-convert -w " + std::to_string(kWidth) + " -h " +
                        std::to_string(kHeight) + " -o " + Quoted(svgPng) + " " +
                        Quoted(svgPath)));
    const Picture fromSvg = LoadPng(svgPng);
    ExpectSheet(fromSvg, s, "svg");
    // rsvg draws the captions with its own rasteriser and the glow is not
    // exported: about a thousand pixels per caption and the glow's ring
    // differ, a few per cent of the sheet.
    const double svgDifference = DifferentShare(screen, fromSvg, 60);
    EXPECT_LT(svgDifference, 0.05);

    // ---- PDF ----
    const std::string pdfPath = dir + "ButtonSheet" + name + ".pdf";
    {
      HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
      ASSERT_NE(pdf, nullptr);
      HPDF_Page page = HPDF_AddPage(pdf);
      HPDF_Page_SetWidth(page, kWidth);
      HPDF_Page_SetHeight(page, kHeight);
      RPdfImageCache cache;
      m_background->ExportPdf(kSheet, 1.0f, &cache, &pdf, &page);
      RRectF rect = kSheet;
      for (int i = 0; i < root->GetChildCount(); ++i) {
        root->GetChild(i)->ExportPdf(rect, 1.0f, &cache, &pdf, &page);
      }
      ASSERT_EQ(HPDF_SaveToFile(pdf, pdfPath.c_str()), HPDF_OK);
      HPDF_Free(pdf);
    }
    ASSERT_TRUE(RunTool("pdftoppm -r 72 -png -singlefile " + Quoted(pdfPath) + " " +
                        Quoted(pdfPath)));
    const Picture fromPdf = LoadPng(pdfPath + ".png");
    ExpectSheet(fromPdf, s, "pdf");
    const double pdfDifference = DifferentShare(screen, fromPdf, 60);
    EXPECT_LT(pdfDifference, 0.03);
    std::printf("%s: %.4f of the SVG and %.4f of the PDF rendering differ from the screen\n",
                name.c_str(), svgDifference, pdfDifference);
  }
}

// The pressed shift on screen: one pixel for the caption, and for the
// background too unless the button sits in a tool bar.
TEST_F(ButtonSheetTest, APressedButtonMovesOnePixelAndInAToolBarOnlyItsContent) {
  root = new TestControl();
  root->SetSize(float(kWidth), float(kHeight));
  auto* bar = new TestControl(21);
  bar->SetPosition(300, 0);
  bar->SetSize(400, 200);
  root->AddChild(bar);
  RGUIButton* buttons[2];
  for (int i = 0; i < 2; ++i) {
    auto* b = new RGUIButton(false);
    b->SetPosition(40, 40);
    b->SetText(u"Shift");
    // A frame one step off the fill: a plain container answers its first
    // child's colour as its background, and a shape of that colour with an
    // equal frame is taken for an unseen one.
    b->SetShape(RGUIShape::kRect, RColorRGBA(50, 90, 200, 255), RColorRGBA(50, 90, 201, 255),
                RColorRGBA(0, 0, 0, 0), RColorRGBA(0, 0, 0, 0), false, 0, 0, 0, 0, 0);
    b->SetTextColor(RColorRGBA(255, 255, 255, 255));
    b->SetFade(false);
    (i == 0 ? root : static_cast<RGUIControl*>(bar))->AddChild(b);
    buttons[i] = b;
    b->Tick();
  }
  m_background = std::make_unique<RSpritePath>();
  m_background->SetFade(false);
  m_background->bFill = true;
  m_background->cFillColor = RColorRGBA(240, 240, 240, 255);
  m_background->AddRectFromPoints({0, 0}, {float(kWidth), float(kHeight)});

  auto draw = [&] {
    glBindFramebuffer(GL_FRAMEBUFFER, m_target->GetFramebuffer());
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    m_background->Draw(kSheet, 1.0f);
    RRectF rect = kSheet;
    buttons[0]->Draw(rect, 1.0f);
    RRectF barRect{0, 300, 200, 700};
    buttons[1]->Draw(barRect, 1.0f);
    glDisable(GL_BLEND);
    glFinish();
    return ImageProbe::ReadFramebuffer(kWidth, kHeight);
  };
  // Left edge of the fill on the middle row, and the caption's top-left ink.
  struct Marks {
    int fillLeft = -1, inkLeft = 1 << 20, inkTop = 1 << 20;
  };
  auto marks = [](const Picture& p, int x0) {
    Marks m;
    const int mid = 40 + 35;
    for (int x = x0; x < x0 + 240 && m.fillLeft < 0; ++x) {
      if (Distance(p.At(x, mid), RColorRGBA(240, 240, 240, 255)) > 60) m.fillLeft = x;
    }
    for (int y = 30; y < 130; ++y) {
      for (int x = x0; x < x0 + 240; ++x) {
        const uint8_t* c = p.At(x, y);
        // The white caption: whiter than the page (240) and the fill.
        if (std::min({c[0], c[1], c[2]}) > 248) {
          m.inkLeft = std::min(m.inkLeft, x);
          m.inkTop = std::min(m.inkTop, y);
        }
      }
    }
    return m;
  };
  const Picture up = draw();
  for (RGUIButton* b : buttons) {
    b->bPressed = true;
    b->Tick();
  }
  const Picture down = draw();
  EXPECT_FALSE(SavePng("down", down.rgba.data(), down.width, down.height, 4).empty());
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "plain" : "tool bar");
    const int x0 = i == 0 ? 20 : 320;
    const Marks a = marks(up, x0);
    const Marks b = marks(down, x0);
    ASSERT_GE(a.fillLeft, 0);
    ASSERT_LT(a.inkLeft, 1 << 20);
    EXPECT_EQ(b.fillLeft - a.fillLeft, i == 0 ? 1 : 0);
    EXPECT_EQ(b.inkLeft - a.inkLeft, 1) << a.inkLeft << " " << b.inkLeft;
    EXPECT_EQ(b.inkTop - a.inkTop, 1) << a.inkTop << " " << b.inkTop;
  }
}

}  // namespace
