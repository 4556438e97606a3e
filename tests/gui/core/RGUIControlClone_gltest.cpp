// Clones draw like their sources: one sheet per skin (Day, Night) with the
// sources on the left half and their clones, moved right by half the
// sheet, on the right half; both halves must match and must show
// something. The screenshot is saved for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RGUISwitch.h"
#include "gui/core/RGUISwitchWithText.h"
#include "gui/core/RGUITextWithIcon.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/ROffscreenTarget.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "support/GLHarness.h"
#include "support/ImageProbe.h"
#include "support/TestEnv.h"

namespace {

using namespace ImageProbe;

// Both the width of one half and the distance a clone is moved, so the source pixel at x = 20 has
// its counterpart at 480.
constexpr int kHalf = 460;
constexpr int kWidth = 2 * kHalf;
constexpr int kHeight = 420;
// The height stands before the width: the rectangle lists its bottom edge before its right edge.
const RRectF kOrigin{0, 0, kHeight, kWidth};

// Returns the largest difference among red, green and blue and ignores alpha. For (10, 20, 30) and
// (15, 20, 90) the differences are 5, 0 and 60, so the result is 60.
int Distance(const uint8_t* a, const uint8_t* b) {
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// Paints nothing of its own, so whatever differs from the cleared background comes from its
// children. They are drawn in the order they were added, and one Tick of the sheet also ticks
// them.
class Sheet : public TestControl {
 public:
  void Draw(RRectF& rect, float scale) override {
    for (int i = 0; i < GetChildCount(); ++i) GetChild(i)->Draw(rect, scale);
  }
  bool IsTickIdle() const override { return false; }
  bool Tick() override {
    const bool result = RGUIControl::Tick();
    TickChildren();
    return result;
  }
};

class CloneSheetGLTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    InstallGuiCoreHooks();
    ClearGuiRegistriesAtStart();
    RAppInterface::Register(&m_app);
    SetDpi(150, 150);
    SetScreenRect(kOrigin);
    GetSavedScreenRect(true);
    // A fixed start time makes the frames ticked in BuildSheet begin at the same clock value in
    // each run.
    RAppClock::SetFrameTime(100000);

    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    RAnimation::Shutdown();
    ASSERT_TRUE(RAnimation::EnumerateAnimations(
        RStringUtils::ToUTF16(TestEnv::Home() + "/Assets")));
    RAnimation::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
    ASSERT_TRUE(RAnimation::LoadAnimations(
        {u"GUI/CheckBoxes/Simple", u"GUI/CheckBoxes/Default", u"Icons/Simple/64x64"}));

    m_target = std::make_unique<ROffscreenTarget>(kWidth, kHeight);
    ASSERT_TRUE(m_target->IsComplete());
    RGLCaps::SetScreenRect({0, 0, float(kHeight), float(kWidth)});
    RGLCaps::SetViewHeight(kHeight);
    // Half the sheet in each direction, here 460 and 210.
    RGLCaps::SetShaderUnits(kWidth * 0.5f, kHeight * 0.5f);
    UpdateShaderViewUnits();
  }

  void TearDown() override {
    // The sheet is null when an assertion stopped SetUp or RunSkin before BuildSheet, as TearDown
    // runs even then. DeleteLater only queues the sheet, so the queue is emptied right after.
    if (m_sheet) m_sheet->DeleteLater();
    m_sheet = nullptr;
    DeleteQueuedControls();
    RInput::DeliverQueuedMessages();
    DeleteQueuedVertexBuffers();
    RAnimation::UnloadAnimations(nullptr);
    RAnimation::Shutdown();
    // Released here and not left to the member's destructor, which would run only after the
    // harness has been torn down.
    m_target.reset();
    RFont::DeleteAllFamilies();
    // The registered object is a member of this fixture and is about to be destroyed, so the
    // registration must not outlive it.
    RAppInterface::Register(nullptr);
    ClearGuiRegistriesAtStart();
    GLHarness::TearDown();
  }

  // A source at (x, y) on the left half and its clone at (x + kHalf, y).
  void AddPair(RGUIControl* source, float x, float y, float w, float h) {
    source->SetPosition(x, y);
    source->SetSize(w, h);
    m_sheet->AddChild(source);
    // Cloned only after the source has its place and size. Just the position is set on the clone
    // afterwards, so its width and height must come from the cloning itself. A failed assertion
    // below leaves this function only; BuildSheet goes on with the next pair.
    RGUIControl* clone = RGUIControl::Clone(source);
    ASSERT_NE(clone, nullptr) << source->ctControlType;
    clone->SetPosition(x + kHalf, y);
    m_sheet->AddChild(clone);
  }

  void BuildSheet() {
    m_sheet = new Sheet();
    m_sheet->SetSize(kWidth, kHeight);

    auto* button = static_cast<RGUIButton*>(CreateControlByType(3, true));
    button->SetText(u"Cloned button");
    RGUIShape shape;
    shape.SetTypeAndRadius(RGUIShape::kRoundRect, 12);
    shape.SetBackColor({60, 140, 220, 255});
    shape.SetFrameColor({20, 40, 90, 255});
    button->CopyShape(shape);
    // The copy remakes the box with its resource, position and state only.
    button->SetCheckBox(1, u"GUI/CheckBoxes/Default", false, {0, 0, 0, 255});
    button->pCheckBox->SetChecked(true);
    AddPair(button, 20, 20, 260, 70);

    auto* box = CreateControlByType(4, true);
    box->SetText(u"Check box");
    static_cast<RGUICheckBox*>(box)->SetChecked(true);
    AddPair(box, 20, 110, 200, 40);

    auto* radio = CreateControlByType(6, true);
    radio->SetText(u"Radio");
    static_cast<RGUICheckBox*>(radio)->SetChecked(true);
    AddPair(radio, 240, 110, 180, 40);

    auto* text = CreateControlByType(1, true);
    text->SetText(u"Static text");
    text->SetTextHeight(26);
    text->SetTextColor({200, 60, 30, 255});
    AddPair(text, 20, 170, 200, 40);

    auto* icon = static_cast<RGUITextWithIcon*>(CreateControlByType(36, true));
    icon->SetText(u"Icon");
    icon->SetIconWithPosition(u"Icons/Simple/64x64/Star", 1);
    icon->SetIconShape(RGUIShape::kEllipse, {240, 200, 80, 255}, {90, 60, 10, 255},
                       {60, 60, 60, 255}, {0, 0, 0, 0}, false, 2, 0, 0, 1);
    AddPair(icon, 240, 160, 200, 60);

    auto* sw = static_cast<RGUISwitch*>(CreateControlByType(80, true));
    sw->SetOn(true, false);
    AddPair(sw, 20, 240, 120, 50);

    // The same control type as the one before, but not switched on and with the label mode set, so
    // the clone has to carry that flag too.
    auto* labelled = static_cast<RGUISwitch*>(CreateControlByType(80, true));
    labelled->bLabelMode = true;
    AddPair(labelled, 160, 240, 120, 50);

    auto* row = static_cast<RGUISwitchWithText*>(CreateControlByType(81, true));
    row->SetText(u"Switch with text");
    row->GetSwitch()->SetOn(true, false);
    AddPair(row, 20, 320, 400, 50);

    // Done once all pairs are in the sheet, so sources and clones go through the same skin, layout
    // and ticks, and a difference in the picture points to the cloning.
    m_sheet->SetFade(false);
    m_sheet->ApplySkin();
    m_sheet->InvalidateAll(true);
    // Three steps of 16 take the clock from 100000 to 100048 before the sheet is drawn.
    for (int i = 0; i < 3; ++i) {
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      m_sheet->Tick();
    }
  }

  // Draws the sheet into the off-screen target over a plain background and reads the pixels back.
  // The target stays bound afterwards.
  Picture DrawSheet(const RColorRGBA& background) {
    glBindFramebuffer(GL_FRAMEBUFFER, m_target->GetFramebuffer());
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Draw takes a reference it may change, so it gets a copy of the constant.
    RRectF rect = kOrigin;
    m_sheet->Draw(rect, 1.0f);
    glDisable(GL_BLEND);
    glFinish();
    return ReadFramebuffer(kWidth, kHeight);
  }

  void RunSkin(const char16_t* skin, const std::string& name) {
    // The skin must be chosen before BuildSheet, which applies it to the controls, and before
    // SkinBackground is read for the page colour.
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    BuildSheet();
    const RColorRGBA background = SkinBackground();
    const Picture screen = DrawSheet(background);
    EXPECT_FALSE(SavePng("CloneSheet_" + name, screen.rgba.data(), screen.width, screen.height, 4)
                     .empty());

    const uint8_t page[4] = {background.r, background.g, background.b, 255};
    size_t drawn = 0, different = 0;
    for (int y = 0; y < kHeight; ++y) {
      // Walking the left half alone covers both, since x + kHalf reaches at most 919, the last
      // column. A pixel counts as drawn or different from a distance of 41; exactly 40 still
      // passes as equal.
      for (int x = 0; x < kHalf; ++x) {
        const uint8_t* left = screen.At(x, y);
        drawn += Distance(left, page) > 40;
        different += Distance(left, screen.At(x + kHalf, y)) > 40;
      }
    }
    // Two blank halves would match as well, so more than a twentieth of the left half must be
    // drawn: 460 * 420 / 20 = 9660 pixels.
    EXPECT_GT(drawn, size_t(kHalf) * kHeight / 20) << "the sources drew little";
    EXPECT_EQ(different, 0u);
  }

  FakeApp m_app;
  Sheet* m_sheet = nullptr;
  std::unique_ptr<ROffscreenTarget> m_target;
};

}  // namespace

// Each skin is a test of its own, so the fixture is set up anew and no control from one sheet is
// left in the other.
TEST_F(CloneSheetGLTest, DaySkin) { RunSkin(u"Day", "Day"); }

TEST_F(CloneSheetGLTest, NightSkin) { RunSkin(u"Night", "Night"); }
