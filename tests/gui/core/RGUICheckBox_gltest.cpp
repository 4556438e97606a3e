// One sheet per skin (Day, Night) of the two-state controls: check boxes
// and radio buttons unchecked, checked and disabled; switches off and on in
// icon and label mode; switches with text. Each sheet is drawn, probed
// (the mark only when checked, the knob at its end, the disabled alpha)
// and saved as a screenshot; then written as SVG (xmllint, rsvg-convert)
// and as PDF (pdftoppm), and both renderings are probed and compared with
// the screen.
#include <gtest/gtest.h>
#include <hpdf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUISwitch.h"
#include "gui/core/RGUISwitchWithText.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/ROffscreenTarget.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpriteSvgPdf.h"
#include "render/RSvgDocument.h"
#include "support/GLHarness.h"
#include "support/ImageProbe.h"
#include "support/TestEnv.h"

namespace {

using namespace ImageProbe;

// Sheet size in pixels. The framebuffer, the SVG page and the PDF page share it, so one probe
// coordinate names the same spot in all three pictures.
constexpr int kWidth = 900;
constexpr int kHeight = 460;
// The members run top, left, bottom, right, so the height comes before the width.
const RRectF kOrigin{0, 0, kHeight, kWidth};
const RColorRGBA kMarkColour{30, 90, 230, 255};

// Largest difference over red, green and blue, with alpha left out: (30, 90, 230) against (40, 90,
// 200) gives 30.
int Distance(const uint8_t* a, const RColorRGBA& c) {
  return std::max({std::abs(a[0] - c.r), std::abs(a[1] - c.g), std::abs(a[2] - c.b)});
}

int Distance(const uint8_t* a, const uint8_t* b) {
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// Share of pixels whose largest channel difference is over 60. Pictures of unequal size count as
// wholly different (1.0), which also keeps the loop from reading outside the smaller one. On this
// sheet the 0.05 limit of the callers allows fewer than 20700 of 414000 pixels.
double DifferentShare(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return 1.0;
  size_t different = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) different += Distance(a.At(x, y), b.At(x, y)) > 60;
  }
  return double(different) / (double(a.width) * a.height);
}

// The sheet: draws and exports its children in its own rectangle.
class Sheet : public TestControl {
 public:
  // The rectangle goes on to the children unchanged: the sheet adds no offset of its own, so a
  // child's position is also its place in the picture.
  void Draw(RRectF& rect, float scale) override {
    for (int i = 0; i < GetChildCount(); ++i) GetChild(i)->Draw(rect, scale);
  }
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override {
    for (int i = 0; i < GetChildCount(); ++i) GetChild(i)->ExportSvg(rect, scale, tag);
  }
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* cache, RPdfDoc* doc,
                 RPdfPage* page) override {
    for (int i = 0; i < GetChildCount(); ++i) GetChild(i)->ExportPdf(rect, scale, cache, doc, page);
  }
  bool IsTickIdle() const override { return false; }
  // The sheet's own pass runs before its children's, and the return value tells of the sheet's
  // pass alone.
  bool Tick() override {
    const bool result = RGUIControl::Tick();
    TickChildren();
    return result;
  }
};

// Where the probes look, in sheet pixels.
struct Probe {
  const char* what;
  int x, y;
  // kHalfMark stands for the mark colour blended half and half with the background, kKnob for
  // white. kNotBackground asks just for a clear difference, since the track's colour is not fixed
  // here.
  enum Expect { kBackground, kMark, kHalfMark, kKnob, kNotBackground } expect;
};

// BuildSheet fills m_sheet and m_probes together, DrawSheet renders the sheet into m_target, and
// ExpectProbes checks one picture against the probes. RunSkin calls them in that order.
class TwoStateSheetGLTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    InstallGuiCoreHooks();
    ClearGuiRegistriesAtStart();
    RAppInterface::Register(&m_app);
    SetDpi(150, 150);
    SetScreenRect(kOrigin);
    GetSavedScreenRect(true);
    // A fixed start time. BuildSheet steps on from it, so the frame times do not depend on the
    // real clock.
    RAppClock::SetFrameTime(100000);

    // A failed ASSERT in SetUp makes gtest skip the test body but still run TearDown, which
    // therefore has to cope with a null m_sheet and an empty m_target.
    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    RAnimation::Shutdown();
    ASSERT_TRUE(RAnimation::EnumerateAnimations(
        RStringUtils::ToUTF16(TestEnv::Home() + "/Assets")));
    RAnimation::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/CheckBoxes/Simple", u"Icons/Simple/64x64"}));

    m_target = std::make_unique<ROffscreenTarget>(kWidth, kHeight);
    ASSERT_TRUE(m_target->IsComplete());
    RGLCaps::SetScreenRect({0, 0, float(kHeight), float(kWidth)});
    RGLCaps::SetViewHeight(kHeight);
    // Half the sheet in each direction: 450 and 230.
    RGLCaps::SetShaderUnits(kWidth * 0.5f, kHeight * 0.5f);
    UpdateShaderViewUnits();
  }

  // The order matters. DeleteLater just queues the sheet, so the queue is emptied next, then the
  // vertex buffers and images go. The target is reset by hand, because as a member it would
  // otherwise outlive GLHarness::TearDown. The application is unregistered while m_app still
  // exists.
  void TearDown() override {
    if (m_sheet) {
      m_sheet->DeleteLater();
      m_sheet = nullptr;
    }
    DeleteQueuedControls();
    RInput::DeliverQueuedMessages();
    DeleteQueuedVertexBuffers();
    RAnimation::UnloadAnimations(nullptr);
    RAnimation::Shutdown();
    m_target.reset();
    RFont::DeleteAllFamilies();
    RAppInterface::Register(nullptr);
    ClearGuiRegistriesAtStart();
    GLHarness::TearDown();
  }

  // Needs m_sheet to exist already. Returns the control with its own type, so that callers can go
  // on setting it up.
  template <typename T>
  T* Place(T* control, float x, float y, float w, float h) {
    control->SetPosition(x, y);
    control->SetSize(w, h);
    m_sheet->AddChild(control);
    return control;
  }

  // Serves radio buttons too, as they derive from the check box. Checking one can clear others in
  // its group, so its relationship has to be set before this call.
  RGUICheckBox* AddCheck(RGUICheckBox* box, float x, float y, const char16_t* text, bool checked,
                         bool disabled) {
    Place(box, x, y, 200, 40);
    box->SetColor(kMarkColour);
    box->SetText(text);
    box->SetTextHeight(22);
    box->SetChecked(checked);
    if (disabled) box->SetDisabled(true, true);
    return box;
  }

  RGUISwitch* AddSwitch(float x, float y, bool on, bool labels) {
    auto* s = Place(new RGUISwitch(true), x, y, 120, 50);
    s->bLabelMode = labels;
    s->SetOn(on, false);
    return s;
  }

  // Builds the sheet in the current skin; the probes go to m_probes.
  void BuildSheet() {
    // Meant to run once per test: TearDown releases the one sheet that m_sheet points to.
    m_sheet = new Sheet();
    m_sheet->SetSize(kWidth, kHeight);
    m_probes.clear();
    const char16_t* names[] = {u"Unchecked", u"Checked", u"Disabled", u"Disabled, checked"};
    for (int i = 0; i < 4; ++i) {
      const float x = 20 + 220.0f * i, y = 20;
      // Odd columns are checked and the last two disabled, which gives the four combinations.
      // Column 3, for example, stands at x = 680 and is both.
      const bool checked = i % 2 == 1;
      const bool disabled = i >= 2;
      AddCheck(new RGUICheckBox(true), x, y, names[i], checked, disabled);
      // On the mark's first stroke, halfway from (10.4, 18) to (18, 29.6).
      const int px = int(x + 14.2f), py = int(y + 23.8f);
      // For the first box, at (20, 20), this is pixel (34, 43). Unchecked, the same pixel has to
      // show the plain background, so a mark drawn by mistake is caught as well.
      m_probes.push_back({"check mark", px, py,
                          !checked ? Probe::kBackground
                                   : (disabled ? Probe::kHalfMark : Probe::kMark)});
      // The frame's left edge.
      m_probes.push_back({"check frame", int(x + 4), int(y + 20),
                          disabled ? Probe::kHalfMark : Probe::kMark});
    }
    for (int i = 0; i < 4; ++i) {
      const float x = 20 + 220.0f * i, y = 90;
      const bool checked = i % 2 == 1;
      const bool disabled = i >= 2;
      auto* radio = new RGUIRadioButton(true);
      // Each in a group of its own.
      m_sheet->AddChild(radio);
      // Radio buttons with the same parent and relationship exclude each other. The values 10 to
      // 13 keep the four apart; with one shared value, checking the fourth would clear the second.
      radio->ApplyParentRelationship(10 + i);
      AddCheck(radio, x, y, names[i], checked, disabled);
      // The ring is 32 wide and starts 4 in, so its centre and that of the dot lie at 4 + 16 = 20
      // in both directions.
      m_probes.push_back({"radio dot", int(x + 20), int(y + 20),
                          !checked ? Probe::kBackground
                                   : (disabled ? Probe::kHalfMark : Probe::kMark)});
    }
    // Switches: icon mode off and on, label mode off and on.
    for (int i = 0; i < 4; ++i) {
      const float x = 20 + 220.0f * i, y = 170;
      const bool on = i % 2 == 1;
      // Odd columns are on, and the last two use label mode.
      AddSwitch(x, y, on, i >= 2);
      // Knob radius 20: its centre at (20, 25) when off, (100, 25) when on.
      const float knobX = on ? x + 100 : x + 20;
      // The switch in column 1 starts at x = 240 and is on, so its knob is probed at (340, 195).
      m_probes.push_back({"knob", int(knobX), int(y + 25), Probe::kKnob});
      // Probes the end the knob has left. A knob that is on covers x + 80 to x + 120, so x + 10 is
      // bare track; when off it covers x to x + 40, and x + 110 is bare.
      m_probes.push_back({"track beside the knob", int(on ? x + 10 : x + 110), int(y + 25),
                          Probe::kNotBackground});
    }
    // These rows have no probes. They are covered by the comparison of whole pictures, as is the
    // larger pair below.
    for (int i = 0; i < 2; ++i) {
      auto* row = Place(new RGUISwitchWithText(true), 20 + 440.0f * i, 260, 400, 50);
      row->SetText(i == 0 ? u"Switch with text, off" : u"Switch with text, on");
      row->GetSwitch()->SetOn(i == 1, false);
    }
    // A larger pair to look at.
    AddCheck(new RGUICheckBox(true), 20, 340, u"Large check box", true, false)->SetSize(400, 80);
    AddSwitch(460, 340, true, true)->SetSize(240, 100);
    m_sheet->SetFade(false);
    // Three frames, 16 clock units apart, let the controls do their layout before anything is
    // drawn.
    for (int i = 0; i < 3; ++i) {
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      m_sheet->Tick();
    }
  }

  // Draws over an opaque background with ordinary alpha blending, so a part at alpha 128 comes out
  // about halfway between its colour and the background, which is what kHalfMark expects.
  Picture DrawSheet(const RColorRGBA& background) {
    glBindFramebuffer(GL_FRAMEBUFFER, m_target->GetFramebuffer());
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Draw takes a non-const reference, so it gets a copy of the constant rectangle.
    RRectF rect = kOrigin;
    m_sheet->Draw(rect, 1.0f);
    glDisable(GL_BLEND);
    glFinish();
    return ImageProbe::ReadFramebuffer(kWidth, kHeight);
  }

  void ExpectProbes(const Picture& p, const RColorRGBA& background, const char* where) {
    SCOPED_TRACE(where);
    // The size is asserted first because probing a smaller picture would read outside it. The
    // ASSERT leaves this function only; the caller carries on.
    ASSERT_EQ(p.width, kWidth);
    ASSERT_EQ(p.height, kHeight);
    // Half the mark colour over the background.
    const RColorRGBA half((kMarkColour.r + background.r) / 2, (kMarkColour.g + background.g) / 2,
                          (kMarkColour.b + background.b) / 2, 255);
    for (const Probe& probe : m_probes) {
      SCOPED_TRACE(testing::Message() << probe.what << " at " << probe.x << ", " << probe.y);
      const uint8_t* px = p.At(probe.x, probe.y);
      switch (probe.expect) {
        case Probe::kBackground: EXPECT_LT(Distance(px, background), 12); break;
        case Probe::kMark: EXPECT_LT(Distance(px, kMarkColour), 40); break;
        // Two conditions: near the half blend, and clearly away from the full colour. The second
        // one catches a disabled control that is drawn opaque.
        case Probe::kHalfMark:
          EXPECT_LT(Distance(px, half), 40);
          EXPECT_GT(Distance(px, kMarkColour), 30);
          break;
        case Probe::kKnob: EXPECT_LT(Distance(px, RColorRGBA(255, 255, 255, 255)), 20); break;
        case Probe::kNotBackground: EXPECT_GT(Distance(px, background), 40); break;
      }
    }
  }

  void RunSkin(const char16_t* skin, const std::string& name) {
    // The skin is chosen before the sheet is built, so the controls are constructed under it.
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    BuildSheet();
    // The skin is applied once more to the finished tree, and the tick after InvalidateAll
    // rebuilds the parts before the first drawing.
    m_sheet->ApplySkin();
    m_sheet->InvalidateAll(true);
    m_sheet->Tick();
    const RColorRGBA background = SkinBackground();

    // ---- Screen ----
    const Picture screen = DrawSheet(background);
    EXPECT_FALSE(SavePng(name, screen.rgba.data(), screen.width, screen.height, 4).empty());
    ExpectProbes(screen, background, "screen");

    // ---- SVG ----
    const std::string dir = TestEnv::ArtifactDir() + "/";
    const std::string svgPath = dir + "TwoStateSheet_" + name + ".svg";
    {
      RSvgDocument svg(kOrigin, background);
      RRectF rect = kOrigin;
      m_sheet->ExportSvg(rect, 1.0f, &svg.GetRoot());
      ASSERT_TRUE(svg.SaveToFile(RStringUtils::ToUTF16(svgPath)));
    }
    // An ill-formed file is reported without ending the test. The conversion below is asserted,
    // because its PNG is loaded straight afterwards.
    EXPECT_TRUE(RunTool("xmllint --noout " + Quoted(svgPath))) << svgPath;
    const std::string svgPng = svgPath + ".png";
    // The page colour is a style of the root, which rsvg-convert leaves out.
    char colour[16];
    // A background of (20, 20, 20) becomes #141414. Seven characters and the terminator fit well
    // into the buffer.
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", background.r, background.g,
                  background.b);
    ASSERT_TRUE(RunTool("rsvg-convert -b '" + std::string(colour) + "' -w " +
                        std::to_string(kWidth) + " -h " + std::to_string(kHeight) + " -o " +
                        Quoted(svgPng) + " " + Quoted(svgPath)));
    const Picture fromSvg = LoadPng(svgPng);
    ExpectProbes(fromSvg, background, "svg");
    // Glyphs are rasterised differently, and the text output writes the
    // text colour without the sprite's alpha (the disabled labels).
    EXPECT_LT(DifferentShare(screen, fromSvg), 0.05);

    // ---- PDF ----
    const std::string pdfPath = dir + "TwoStateSheet_" + name + ".pdf";
    // Without an error handler libharu reports failures through return values, hence the checks on
    // the document and on saving.
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    ASSERT_NE(pdf, nullptr);
    HPDF_Page page = HPDF_AddPage(pdf);
    // Page units are points. Since pdftoppm runs at 72 dpi, one point becomes one pixel and the
    // probes need no scaling.
    HPDF_Page_SetWidth(page, kWidth);
    HPDF_Page_SetHeight(page, kHeight);
    // The page's background, as the export writes it.
    HPDF_Page_SetRGBFill(page, background.r / 255.0f, background.g / 255.0f,
                         background.b / 255.0f);
    // Painted before the controls, as later PDF content covers earlier content and the
    // half-transparent parts have to blend with this colour.
    HPDF_Page_Rectangle(page, 0, 0, kWidth, kHeight);
    HPDF_Page_Fill(page);
    RPdfImageCache cache;
    RRectF rect = kOrigin;
    m_sheet->ExportPdf(rect, 1.0f, &cache, &pdf, &page);
    ASSERT_EQ(HPDF_SaveToFile(pdf, pdfPath.c_str()), HPDF_OK);
    HPDF_Free(pdf);
    // With -singlefile the tool adds just ".png" to the given name and no page number, which gives
    // the path loaded below.
    ASSERT_TRUE(RunTool("pdftoppm -r 72 -png -singlefile " + Quoted(pdfPath) + " " +
                        Quoted(pdfPath)));
    const Picture fromPdf = LoadPng(pdfPath + ".png");
    ExpectProbes(fromPdf, background, "pdf");
    EXPECT_LT(DifferentShare(screen, fromPdf), 0.05);
  }

  FakeApp m_app;
  // Released through DeleteLater in TearDown, not by a destructor.
  Sheet* m_sheet = nullptr;
  std::vector<Probe> m_probes;
  std::unique_ptr<ROffscreenTarget> m_target;
};

}  // namespace

TEST_F(TwoStateSheetGLTest, DaySkin) { RunSkin(u"Day", "Day"); }

TEST_F(TwoStateSheetGLTest, NightSkin) { RunSkin(u"Night", "Night"); }
