// A 400 x 300 panel of 200 buttons on a sheet, per skin (Day and Night):
// scrolled to its middle it draws exactly the buttons that meet its visible
// rectangle, also zoomed to 0.5; nothing of the content leaks past its
// edges; both bars show. Then the same panel showing its snapshot draws no
// child and looks like its live picture. Screenshots go to the artifacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIScrollBar.h"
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
#include "support/GLHarness.h"
#include "support/ImageProbe.h"
#include "support/TestEnv.h"

namespace {

using namespace ImageProbe;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Rectangles are written top, left, bottom, right, so the height stands before the width.
const RRectF kSheet{0, 0, float(kHeight), float(kWidth)};
const RRectF kPanel{40, 60, 340, 460};  // 400 x 300 at (60, 40)
// The last button starts at (9 x 80 + 5, 19 x 60 + 5) = (725, 1145) and ends at (795, 1195), so
// the content overflows the 400 x 300 panel both ways and needs both bars. Neighbouring buttons
// are 10 apart.
constexpr int kColumns = 10;
constexpr int kRows = 20;
constexpr float kStepX = 80, kStepY = 60, kButtonW = 70, kButtonH = 50;

// The largest difference among the three colour channels; alpha is left out. A limit of 3 thus
// means that red, green and blue are each within 3.
int Distance(const uint8_t* p, const RColorRGBA& c) {
  return std::max({std::abs(p[0] - c.r), std::abs(p[1] - c.g), std::abs(p[2] - c.b)});
}

int Distance(const uint8_t* a, const uint8_t* b) {
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// Counts a call before handing on to the button, so it counts even if the button then paints
// nothing.
class CountedButton : public RGUIButton {
 public:
  CountedButton() : RGUIButton(true) {}
  void Draw(RRectF& rect, float scale) override {
    ++draws;
    RGUIButton::Draw(rect, scale);
  }
  int draws = 0;
};

// Holds one panel at a time and the offscreen target it is drawn into. Layout brings changes of
// scroll and zoom into effect, Draw returns the pixels of one frame, and the Expect helpers judge
// those pixels and the draw counts of that frame.
class PanelSheetTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    InstallGuiCoreHooks();
    RAppInterface::Register(&app);
    SetDpi(150, 150);
    SetScreenRect(kSheet);
    GetSavedScreenRect(true);
    // If an ASSERT fails in here, the test body is skipped but TearDown still runs, so TearDown
    // has to cope with a null panel and a target that was never made.
    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    RAnimation::Shutdown();
    ASSERT_TRUE(RAnimation::EnumerateAnimations(u""));
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/Misc", u"GUI/Buttons/Flat",
                                            u"GUI/ScrollBars/Default", u"GUI/Panels/Default"}));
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
    if (panel) {
      panel->DeleteLater();
      DeleteQueuedControls();
      DeleteQueuedControls();
    }
    RInput::DeliverQueuedMessages();
    // The queued buffers, the pictures and the target go while the harness is still up, so its own
    // TearDown has to stay last.
    DeleteQueuedVertexBuffers();
    RAnimation::UnloadAnimations(nullptr);
    RAnimation::Shutdown();
    m_target.reset();
    RFont::DeleteAllFamilies();
    RAppInterface::Register(nullptr);
    ClearGuiRegistriesAtStart();
    // The colour manager is shared by the whole process, so a test's Night skin must not stay for
    // the next one.
    RGUIColorManager::GetInstance().SetSkin(u"Day");
    GLHarness::TearDown();
  }

  // Takes the skin and lets the panel made under the last one go.
  bool UseSkin(const char16_t* skin) {
    if (panel) {
      panel->DeleteLater();
      DeleteQueuedControls();
      panel = nullptr;
    }
    return RGUIColorManager::GetInstance().SetSkin(skin);
  }

  void Build() {
    panel = new RGUIPanel(true);
    panel->SetPosition(kPanel.left, kPanel.top);
    panel->SetSize(kPanel.right - kPanel.left, kPanel.bottom - kPanel.top);
    panel->SetCurrentResource(u"GUI/Misc/WhitePixel");
    panel->SetBackgroundColor(SkinContent());
    buttons.clear();
    // Row by row: button 37 is in column 7, row 3, at (565, 185), and reads B7. The vector only
    // keeps pointers for the draw counts; the test never deletes a button itself.
    for (int i = 0; i < kColumns * kRows; ++i) {
      auto* b = new CountedButton();
      b->SetPosition((i % kColumns) * kStepX + 5, (i / kColumns) * kStepY + 5);
      b->SetSize(kButtonW, kButtonH);
      b->SetText((std::u16string(u"B") + char16_t(u'0' + i % 10)).c_str());
      b->SetFade(false);
      panel->AddChild(b);
      buttons.push_back(b);
    }
    panel->ApplySkin();
    // Without fades a single frame shows the panel and its bars at their full alpha, so the
    // pictures don't depend on the clock.
    panel->SetFade(false);
    for (RGUIScrollBarV* bar : {panel->GetVBar(), panel->GetHBar()}) bar->SetFade(false);
    Layout();
  }

  void Layout() {
    // The panel is ticked before and after its buttons, so its second pass works with whatever the
    // buttons changed in their own tick.
    panel->InvalidateAll(false);
    panel->Tick();
    for (CountedButton* b : buttons) b->Tick();
    panel->Tick();
  }

  Picture Draw() {
    for (CountedButton* b : buttons) b->draws = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, m_target->GetFramebuffer());
    glViewport(0, 0, kWidth, kHeight);
    const RColorRGBA back = SkinBackground();
    glClearColor(back.r / 255.f, back.g / 255.f, back.b / 255.f, 1);
    // Cleared while the scissor test is still off, because glClear obeys it and would otherwise
    // leave old pixels outside the clip.
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    SetClipRect(kSheet);
    RRectF rect = kSheet;
    panel->Draw(rect, 1.0f);
    // The panel gets its rectangle by reference and may change the clip for its content, so both
    // must be back as they were once it returns.
    EXPECT_EQ(rect, kSheet);
    EXPECT_EQ(GetCurrentClipRect(), kSheet);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glFinish();
    return ImageProbe::ReadFramebuffer(kWidth, kHeight);
  }

  // The buttons whose rectangle meets the visible rectangle, edges
  // touching counted.
  std::vector<bool> Expected() const {
    // Both sides are in content units. With the view's top at 475, row 7 (425 to 475) only touches
    // it and still counts, while row 6, which ends at 415, doesn't.
    const RRectF v = panel->GetVisibleRect();
    std::vector<bool> out;
    for (const CountedButton* b : buttons) {
      out.push_back(b->iRelativeX <= v.right && v.left <= b->iRelativeX + b->iWidth &&
                    b->iRelativeY <= v.bottom && v.top <= b->iRelativeY + b->iHeight);
    }
    return out;
  }

  void ExpectDrawnExactly(const std::vector<bool>& expected) {
    int drawn = 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
      // Exactly one draw: a button drawn twice fails as well as one left out. The two checks after
      // the loop keep the test from passing on a view that shows none or all 200.
      EXPECT_EQ(buttons[i]->draws, expected[i] ? 1 : 0) << "button " << i;
      drawn += expected[i];
    }
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, kColumns * kRows);
  }

  // Nothing but the sheet's background just outside the panel.
  void ExpectNothingOutside(const Picture& p) {
    const RColorRGBA back = SkinBackground();
    // Samples every seventh pixel in the second row or column beyond each edge: 38 and 341 down,
    // 58 and 461 across. The pixel right at the edge, such as 460, is not tested.
    for (int x = int(kPanel.left); x < int(kPanel.right); x += 7) {
      EXPECT_LE(Distance(p.At(x, int(kPanel.top) - 2), back), 3) << "above, x " << x;
      EXPECT_LE(Distance(p.At(x, int(kPanel.bottom) + 1), back), 3) << "below, x " << x;
    }
    for (int y = int(kPanel.top); y < int(kPanel.bottom); y += 7) {
      EXPECT_LE(Distance(p.At(int(kPanel.left) - 2, y), back), 3) << "left, y " << y;
      EXPECT_LE(Distance(p.At(int(kPanel.right) + 1, y), back), 3) << "right, y " << y;
    }
  }

  // The bar's area differs from the content colour somewhere.
  void ExpectBarDrawn(const Picture& p, const RGUIScrollBarV* bar) {
    int differing = 0;
    const RRectF r{kPanel.top + bar->iRelativeY, kPanel.left + bar->iRelativeX,
                   kPanel.top + bar->iRelativeY + bar->iHeight,
                   kPanel.left + bar->iRelativeX + bar->iWidth};
    for (int y = int(r.top); y < int(r.bottom); ++y) {
      for (int x = int(r.left); x < int(r.right); ++x) {
        differing += Distance(p.At(x, y), SkinContent()) > 20;
      }
    }
    EXPECT_GT(differing, 20) << "bar type " << bar->ctControlType;
  }

  FakeApp app;
  std::unique_ptr<ROffscreenTarget> m_target;
  RGUIPanel* panel = nullptr;
  std::vector<CountedButton*> buttons;
};

TEST_F(PanelSheetTest, ScrolledPanelDrawsExactlyTheVisibleButtons) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = skin[0] == u'D' ? "Day" : "Night";
    SCOPED_TRACE(name);
    ASSERT_TRUE(UseSkin(skin));
    Build();
    ASSERT_TRUE(panel->GetVBar()->bVisible);
    ASSERT_TRUE(panel->GetHBar()->bVisible);

    // The middle of the content, off the button grid, so rows and columns
    // are cut at every edge.
    panel->SetScrollPosition(215, 475);
    Layout();
    ASSERT_FLOAT_EQ(panel->GetVerticalScrollPosition(), 475);
    Picture p = Draw();
    ExpectDrawnExactly(Expected());
    ExpectNothingOutside(p);
    ExpectBarDrawn(p, panel->GetVBar());
    ExpectBarDrawn(p, panel->GetHBar());
    EXPECT_FALSE(SavePng("RGUIPanel_scrolled_" + name, p.rgba.data(), p.width, p.height, 4).empty());

    // Zoomed to 0.5: twice as large, half as many buttons.
    panel->SetZoomEnabled(true);
    // SetZoom sets the value and SetZoomAnimated the target; with both at 0.5 no animation is left
    // to move the picture during the layouts.
    panel->SetZoom(0.5f);
    panel->SetZoomAnimated(0.5f, false, false);
    Layout();
    // Twice the earlier 215 and 475, since positions count in zoomed units. The layout before this
    // gives the bars their new range; at zoom 1 it ended near 1195 - 300 = 895, short of 950.
    panel->SetScrollPosition(430, 950);
    Layout();
    p = Draw();
    ExpectDrawnExactly(Expected());
    ExpectNothingOutside(p);
    EXPECT_FALSE(SavePng("RGUIPanel_zoomed_" + name, p.rgba.data(), p.width, p.height, 4).empty());
  }
}

TEST_F(PanelSheetTest, ShownSnapshotReplacesTheChildren) {
  ASSERT_GE(RGLCaps::GetFeatureLevel(), 2.9f);
  Build();
  panel->SetScrollPosition(215, 475);
  Layout();
  const Picture live = Draw();

  // The Draw above also puts the panel in view; a panel never drawn would not queue a request
  // without delay.
  panel->RequestSnapshot(1, 0);
  ASSERT_TRUE(panel->IsSnapshotPending());
  ASSERT_TRUE(panel->RenderSnapshot());
  ASSERT_TRUE(panel->IsSnapshotShown());
  // Set to full alpha at once, so the comparison doesn't catch the snapshot half faded in.
  panel->GetSnapshotSprite()->SetAlphaNow(255, 255);
  const Picture shown = Draw();
  // Rendering the snapshot may draw the buttons, but Draw reset the counts afterwards, so 0 speaks
  // for this frame alone.
  for (CountedButton* b : buttons) EXPECT_EQ(b->draws, 0);
  EXPECT_FALSE(
      SavePng("RGUIPanel_snapshot", shown.rgba.data(), shown.width, shown.height, 4).empty());

  int far = 0;
  for (int y = int(kPanel.top); y < int(kPanel.bottom); ++y) {
    for (int x = int(kPanel.left); x < int(kPanel.right); ++x) {
      far += Distance(live.At(x, y), shown.At(x, y)) > 24;
    }
  }
  // The snapshot holds the content without the bars drawn over it.
  const int bars = int(panel->GetVBar()->iWidth * 300 + panel->GetHBar()->iHeight * 400);
  EXPECT_LT(far, bars + 400);

  // Resized under its snapshot: nothing of it that frame, a new request.
  panel->SetSize(380, 300);
  (void)Draw();
  EXPECT_FALSE(panel->IsSnapshotShown());
  EXPECT_TRUE(panel->IsSnapshotPending());
}

// A panel whose buttons fit (bars made on demand, as a title box's) draws
// frame after frame, takes presses and releases, and never makes its record
// of scroll and zoom state; its first scroll request makes it, and the
// picture stays the same.
TEST_F(PanelSheetTest, PlainPanelDrawsWithoutItsRecord) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = skin[0] == u'D' ? "Day" : "Night";
    SCOPED_TRACE(name);
    ASSERT_TRUE(UseSkin(skin));
    panel = new RGUIPanel(true, true);
    panel->SetPosition(kPanel.left, kPanel.top);
    panel->SetSize(kPanel.right - kPanel.left, kPanel.bottom - kPanel.top);
    panel->SetCurrentResource(u"GUI/Misc/WhitePixel");
    panel->SetBackgroundColor(SkinContent());
    buttons.clear();
    // Twelve buttons in 4 columns and 3 rows end at (315, 175), well inside 400 x 300, so no bar
    // is needed.
    for (int i = 0; i < 12; ++i) {
      auto* b = new CountedButton();
      b->SetPosition((i % 4) * kStepX + 5, (i / 4) * kStepY + 5);
      b->SetSize(kButtonW, kButtonH);
      b->SetText((std::u16string(u"P") + char16_t(u'0' + i % 10)).c_str());
      b->SetFade(false);
      panel->AddChild(b);
      buttons.push_back(b);
    }
    panel->ApplySkin();
    panel->SetFade(false);
    Layout();
    const Picture first = Draw();
    for (CountedButton* b : buttons) EXPECT_EQ(b->draws, 1);
    // Presses and releases, left and right, between the buttons.
    for (uint32_t message : {513u, 514u, 516u, 517u}) {
      RInputEvent e;
      e.uMessage = message;
      // Content point (80, 60) lies in the gap between four buttons: column 0 ends at 75 and
      // column 1 starts at 85, row 0 ends at 55 and row 1 starts at 65.
      e.fX = kPanel.left + 80;
      e.fY = kPanel.top + 60;
      e.bHasPosition = true;
      e.iPointerCount = message == 514u || message == 517u ? 0 : 1;
      panel->HandleInput(kSheet, 1, &e, true);
      Layout();
      (void)Draw();
    }
    const Picture plain = Draw();
    EXPECT_FALSE(panel->HasPanelExtras());
    EXPECT_FALSE(panel->HasScrollBars());
    EXPECT_FALSE(SavePng("RGUIPanel_plain_" + name, plain.rgba.data(), plain.width, plain.height,
                         4).empty());

    // The target, 0 to 50 both ways, is already in view, so nothing moves and the answer is false,
    // yet the request is kept and so makes the record.
    EXPECT_FALSE(panel->ScrollToRectNoControl(0, 0, 50, 50, true, false, false, false, false, 1,
                                              false, false));
    EXPECT_TRUE(panel->HasPanelExtras());
    Layout();
    const Picture scrolled = Draw();
    int differing = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        differing += Distance(first.At(x, y), scrolled.At(x, y)) > 0;
        differing += Distance(plain.At(x, y), scrolled.At(x, y)) > 0;
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
