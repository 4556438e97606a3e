// The own file picker saving, drawn in the Day and the Night skin over a
// dimmed background: the box in the menu colour, the list in the content
// colour with the selected file in the accent colour, the title's ink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "foundation/RAppClock.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIFilePicker.h"
#include "gui/widgets/RGuiWidgetsSetup.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/ROffscreenTarget.h"
#include "render/RShaderPrograms.h"
#include "render/RSprite.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpritePath.h"
#include "support/GLHarness.h"
#include "support/ImageProbe.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RTextSetup.h"

namespace {

using namespace ImageProbe;

// Clicks a file in a saving file picker and checks the drawn pixels against the skin's colours.
// The fixture prepares shaders, sprites, a font and a temporary folder of known files. For each
// skin the test then builds a picker, feeds it a click, draws it once offscreen and counts pixels
// near the expected colours. Screen rectangle, framebuffer and picture share one size and the
// picker draws at scale 1, so its coordinates index the picture directly.
constexpr int kWidth = 1000;
constexpr int kHeight = 760;
// The members run top, left, bottom, right, so the height comes before the width, here and in the
// braced rectangles below.
const RRectF kSheet{0, 0, float(kHeight), float(kWidth)};

// The largest difference over red, green and blue, with alpha ignored: (10, 20, 30) against (13,
// 20, 25) gives 5.
int Distance(const uint8_t* p, const RColorRGBA& c) {
  return std::max({std::abs(p[0] - c.r), std::abs(p[1] - c.g), std::abs(p[2] - c.b)});
}

int CountNear(const Picture& p, const RRectF& r, const RColorRGBA& c, int tolerance) {
  int count = 0;
  for (int y = std::max(0, int(r.top)); y < std::min(p.height, int(std::ceil(r.bottom))); ++y) {
    for (int x = std::max(0, int(r.left)); x < std::min(p.width, int(std::ceil(r.right))); ++x) {
      count += Distance(p.At(x, y), c) <= tolerance;
    }
  }
  return count;
}

class FilePickerSheetTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    // The colour manager is shared by the whole process, so the skin is remembered before the test
    // switches it and TearDown puts it back.
    previousSkin = RGUIColorManager::GetInstance().GetCurrentSkin().name;
    InstallGuiCoreHooks();
    InstallGuiWidgets();
    InstallTextEditing();
    // The app is a member of the fixture, so TearDown has to unregister it before the fixture is
    // destroyed.
    RAppInterface::Register(&app);
    // Sprites stamp the monotonic clock when made and fade on the frame
    // clock, so the frame clock is kept ahead of it, as the shell's agree.
    RAppClock::SetFrameTime(
        std::max<int64_t>(RAppClock::GetFrameTime(), MonotonicMilliseconds() + 60000));
    SetDpi(150, 150);
    SetScreenRect(kSheet);
    GetSavedScreenRect(true);
    ReRegisterSharedControls();
    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    RAnimation::Shutdown();
    ASSERT_TRUE(RAnimation::EnumerateAnimations(u""));
    ASSERT_TRUE(RAnimation::LoadAnimations(
        {u"GUI/Misc", u"GUI/Buttons/Flat", u"App", u"Icons/Simple/64x64"}));
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
    ASSERT_TRUE(RFont::EnsureFamilyLoaded(u"LiberationSans"));
    target = std::make_unique<ROffscreenTarget>(kWidth, kHeight);
    ASSERT_TRUE(target->IsComplete());
    RGLCaps::SetViewHeight(kHeight);
    RGLCaps::SetShaderUnits(kWidth * 0.5f, kHeight * 0.5f);
    UpdateShaderViewUnits();
    glViewport(0, 0, kWidth, kHeight);

    folder = TestEnv::MakeTempDir("Maps");
    for (const char* sub : {"Archive", "Projects 2026"}) {
      RFile::CreateFolder(RStringUtils::ToUTF16(folder + "/" + sub));
    }
    // The test addresses rows by index. Row 3 is "Garden plan.pdf" as long as the folders come
    // first and the names are in order: Archive 0, Projects 2026 1, Budget 2, Garden plan 3.
    // Another file that sorts earlier would shift it.
    for (const char* name : {"Garden plan.pdf", "Budget.pdf", "Reading list.pdf", "Notes.txt"}) {
      TestEnv::WriteBytes(folder + "/" + name, "x");
    }
  }

  // Runs even when an assertion in SetUp failed, so the background and the target may still be
  // null, which reset() accepts. Whatever holds GL objects is released before GLHarness::TearDown.
  void TearDown() override {
    RInput::DeliverQueuedMessages();
    background.reset();
    DeleteQueuedControls();
    DeleteQueuedVertexBuffers();
    RAnimation::UnloadAnimations(nullptr);
    RAnimation::Shutdown();
    target.reset();
    RFont::DeleteAllFamilies();
    RAppInterface::Register(nullptr);
    ClearGuiRegistriesAtStart();
    // Clearing the registries frees the shared editing controls; their
    // buffers go with this context, not into the next test's.
    for (int i = 0; i < 4; ++i) DeleteQueuedControls();
    DeleteQueuedVertexBuffers();
    RGUIColorManager::GetInstance().SetSkin(previousSkin);
    GLHarness::TearDown();
  }

  Picture DrawPicker(RGUIFilePicker* picker) {
    // Made anew for each picture, because the fill colour is read from the skin that is current
    // now.
    background = std::make_unique<RSpritePath>();
    background->SetFade(false);
    background->bFill = true;
    background->cFillColor = SkinBackground();
    background->AddRectFromPoints({0, 0}, {float(kWidth), float(kHeight)});
    glBindFramebuffer(GL_FRAMEBUFFER, target->GetFramebuffer());
    glViewport(0, 0, kWidth, kHeight);
    // Magenta shows wherever the background fails to cover the sheet.
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    SetClipRect(kSheet);
    background->Draw(kSheet, 1.0f);
    // Draw takes the rectangle by non-const reference, so it gets a copy of the constant sheet.
    RRectF rect = kSheet;
    picker->Draw(rect, 1.0f);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glFinish();
    Picture p = ImageProbe::ReadFramebuffer(kWidth, kHeight);
    // The blend function also mixes the alpha channel: a source of alpha 0.5 over 1 leaves 0.5 *
    // 0.5 + 1 * 0.5 = 0.75. Setting every fourth byte to 255 keeps the saved picture opaque.
    for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
  }

  FakeApp app;
  std::u16string previousSkin;
  std::unique_ptr<RSpritePath> background;
  std::unique_ptr<ROffscreenTarget> target;
  std::string folder;
};

TEST_F(FilePickerSheetTest, TheOwnPickerSavingPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    Platform::FilePickRequest request;
    request.save = true;
    request.title = "Export as PDF";
    request.folder = folder;
    request.name = "Garden plan.pdf";
    request.filters = {{"PDF Files", {"*.pdf"}}, {"All Files", {"*"}}};
    // Starts as a text the picker would not report, so the check for an empty answer at the end
    // also proves that the callback ran. The callback holds a reference to this local, so the
    // picker has to go before the iteration ends.
    std::string answer = "unanswered";
    auto* picker =
        new RGUIFilePicker(request, [&](const std::string& p) { answer = p; }, true);
    // The frame tick takes the picker onto the top layer.
    ProcessTopLayerQueue();
    ASSERT_TRUE(IsInTopLayer(picker));
    picker->SetFade(false);
    picker->ApplySkin();
    picker->Update();
    // "Garden plan.pdf" selected by a click on its row.
    const RRectF garden = picker->RowRect(3);
    // The click takes two events in this order, both at the centre of the row.
    for (uint32_t message : {513u, 514u}) {
      RInputEvent e;
      e.uMessage = message;
      e.fX = e.fRawX = (garden.left + garden.right) / 2;
      e.fY = e.fRawY = (garden.top + garden.bottom) / 2;
      e.bHasPosition = true;
      picker->HandleInput(kSheet, 1.0f, &e, false);
    }
    ASSERT_EQ(picker->iSelected, 3);
    ASSERT_EQ(std::u16string(picker->pName->GetText()), u"Garden plan.pdf");
    // No frame loop runs in this test, so the picker is updated and ticked by hand before it is
    // drawn.
    for (int i = 0; i < 3; ++i) {
      picker->Update();
      picker->Tick();
    }
    const Picture p = DrawPicker(picker);
    EXPECT_FALSE(SavePng("FilePickerSaving" + name, p.rgba.data(), p.width, p.height, 4).empty());

    const RRectF box{float(picker->sprBox.GetY()), float(picker->sprBox.GetX()),
                     float(picker->sprBox.GetY() + picker->sprBox.GetHeight()),
                     float(picker->sprBox.GetX() + picker->sprBox.GetWidth())};
    EXPECT_GT(box.right - box.left, 400);
    // The box's margin in the menu colour; the list in the content colour.
    EXPECT_GT(CountNear(p, {box.top + 4, box.left + 2, box.bottom - 4, box.left + 12}, SkinMenu(),
                        8),
              int(box.bottom - box.top) * 5);
    // More than ten full pixel lines of the row must be in the accent colour: a row 400 wide needs
    // over 4000 pixels. The rest is left for the icon and the name.
    const RRectF row = picker->RowRect(3);
    EXPECT_GT(CountNear(p, row, SkinAccent(), 10), int((row.right - row.left) * 10));
    // The row after the selected one must keep the content colour, which shows that the highlight
    // stays within its own row.
    const RRectF other = picker->RowRect(4);
    EXPECT_GT(CountNear(p, other, SkinContent(), 8), int((other.right - other.left) * 10));
    // Ink of the title and of the rows' names in the text colour.
    EXPECT_GT(CountNear(p, {box.top + 10, box.left + 10, box.top + 50, box.right - 10}, SkinText(),
                        60),
              50);
    // Glyph edges are blended with the ground behind them, hence the wide tolerance.
    EXPECT_GT(CountNear(p, other, SkinText(), 60), 20);
    // Around the box, the background dimmed.
    const RColorRGBA back = SkinBackground();
    // Equals black laid over the background at alpha 110, as 255 - 110 = 145: a channel of 200
    // becomes 113, and 0 stays 0.
    const auto dim = [](uint8_t c) { return uint8_t(c * 145 / 255); };
    EXPECT_LT(Distance(p.At(5, 5), RColorRGBA(dim(back.r), dim(back.g), dim(back.b), 255)), 6);
    // The name field shows the chosen name in the text colour.
    const RGUIControl* field = picker->pName;
    EXPECT_GT(CountNear(p,
                        {field->iRelativeY, field->iRelativeX, field->iRelativeY + field->iHeight,
                         field->iRelativeX + field->iWidth},
                        SkinText(), 60),
              40);
    // The buttons' captions in the colour on the accent.
    const RRectF ok{picker->pOk->iRelativeY, picker->pOk->iRelativeX,
                    picker->pOk->iRelativeY + picker->pOk->iHeight,
                    picker->pOk->iRelativeX + picker->pOk->iWidth};
    EXPECT_GT(CountNear(p, ok, SkinOnAccent(), 40), 30);
    // DeleteLater only queues the picker; the next call deletes it. Both must precede the checks,
    // which expect an empty path when no choice was made and a top layer left empty for the next
    // skin.
    picker->DeleteLater();
    DeleteQueuedControls();
    EXPECT_EQ(answer, "");
    EXPECT_EQ(GetTopLayerCount(), 0);
  }
}

}  // namespace
