// The node notes editor on screen in both skins: full-screen (dark overlay
// over the page, paper under the notes, title, buttons hanging from the top
// edge) and docked (a strip at the bottom, the page above it untouched).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/ROffscreenTarget.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "render/RTexture.h"
#include "support/GLHarness.h"
#include "support/ImageProbe.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIRichTextEditor.h"
#include "text/RTextEditState.h"
#include "text/RTextSetup.h"

namespace {

using namespace ImageProbe;

constexpr int kWidth = 800;
constexpr int kHeight = 500;
// The fields run top, left, bottom, right, which is why the height comes before the width.
const RRectF kSheet{0, 0, float(kHeight), float(kWidth)};
const RColorRGBA kPaper(250, 246, 220, 255);

// Takes the largest difference of the three colour channels and ignores alpha. (245, 246, 223)
// against the paper colour gives 5, so it passes a tolerance of 6.
int Distance(const uint8_t* p, const RColorRGBA& c) {
  return std::max({std::abs(p[0] - c.r), std::abs(p[1] - c.g), std::abs(p[2] - c.b)});
}

// Counts the pixels within the tolerance. The rectangle is clipped to the picture, its right and
// bottom ends are exclusive, and fractions widen it to whole pixels. An empty rectangle, or one
// outside the picture, counts 0.
int CountNear(const Picture& p, const RRectF& r, const RColorRGBA& c, int tolerance) {
  int count = 0;
  for (int y = std::max(0, int(r.top)); y < std::min(p.height, int(std::ceil(r.bottom))); ++y) {
    for (int x = std::max(0, int(r.left)); x < std::min(p.width, int(std::ceil(r.right))); ++x) {
      count += Distance(p.At(x, y), c) <= tolerance;
    }
  }
  return count;
}

class NotesEditorDrawTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    // The skin lives in a singleton and the test switches it, so the name is kept for TearDown to
    // restore.
    previousSkin = RGUIColorManager::GetInstance().GetCurrentSkin().name;
    InstallGuiCoreHooks();
    InstallTextEditing();
    ClearGuiRegistriesAtStart();
    RAppInterface::Register(&app);
    SetDpi(150, 150);
    SetScreenRect(kSheet);
    GetSavedScreenRect(true);
    RAppClock::SetFrameTime(100000);
    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    // Clears out animations an earlier test may have left before the list is built again.
    RAnimation::Shutdown();
    ASSERT_TRUE(RAnimation::EnumerateAnimations(u""));
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/Misc", u"GUI/Edits/Default",
                                            u"GUI/Panels/Default", u"GUI/Buttons/Flat",
                                            u"Icons/Simple/64x64"}));
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
    ASSERT_TRUE(RFont::EnsureFamilyLoaded(u"LiberationSans"));
    ReRegisterSharedControls();
    target = std::make_unique<ROffscreenTarget>(kWidth, kHeight);
    ASSERT_TRUE(target->IsComplete());
    RGLCaps::SetViewHeight(kHeight);
    // Half the target's size, 400 by 250. These values, the view height and the viewport must
    // agree with the offscreen target, or the drawing would not match the pixels read back.
    RGLCaps::SetShaderUnits(kWidth * 0.5f, kHeight * 0.5f);
    UpdateShaderViewUnits();
    glViewport(0, 0, kWidth, kHeight);
  }

  void TearDown() override {
    SetDrawingTopLayer(false);
    // The test deletes the editor and nulls the pointer after each pass, so this branch runs only
    // when a failed ASSERT has left the test early.
    if (notes) {
      notes->Close();
      delete notes;
    }
    RInput::DeliverQueuedMessages();
    DeleteQueuedVertexBuffers();
    RAnimation::UnloadAnimations(nullptr);
    RAnimation::Shutdown();
    // The target is released before the base class tears down the GL harness it was created under.
    target.reset();
    RFont::DeleteAllFamilies();
    RAppInterface::Register(nullptr);
    ClearGuiRegistriesAtStart();
    RGUIColorManager::GetInstance().SetSkin(previousSkin);
    GLHarness::TearDown();
  }

  // Opens a new editor and stores it in `notes` without deleting a previous one. The caller must
  // close, delete and null it before the next call.
  void OpenNotes(bool docked) {
    notes = new RGUIRichTextEditor(true);
    const RColorRGBA white(255, 255, 255, 255);
    const std::u16string text =
        u"Call the printer on Monday.\nBring the blue folder and the drafts.";
    if (docked) {
      notes->OpenDocked(u"Node Notes", text, nullptr, 20, white, kPaper, kPaper, 0, 0, 1, 2,
                        &owner, nullptr, nullptr, nullptr, nullptr, u"", true);
    } else {
      notes->Open(u"Node Notes", text, nullptr, 20, white, kPaper, kPaper, 0, 0, 1, 2, &owner,
                  nullptr, nullptr, nullptr, nullptr, u"", true);
      // Full-screen without a kept key: the maximise toggle brings it back.
      if (notes->IsDocked()) {
        notes->OnCommand(RGUIRichTextEditor::kMaximiseId, nullptr, nullptr, nullptr);
      }
    }
    notes->SetFade(false);
    // Runs 40 steps of 16 ms, 640 ms of frame time, so that movements started by the opening can
    // settle before anything is measured.
    for (int i = 0; i < 40; ++i) {
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      notes->Update();
      notes->Tick();
    }
  }

  // The page (the skin background with a stripe of accent) and the notes
  // editor, the active text drawn in the top-layer pass as the shell does.
  Picture DrawFrame() {
    glBindFramebuffer(GL_FRAMEBUFFER, target->GetFramebuffer());
    glViewport(0, 0, kWidth, kHeight);
    const RColorRGBA back = SkinBackground();
    glClearColor(back.r / 255.0f, back.g / 255.0f, back.b / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    SetClipRect(kSheet);
    SetDrawingTopLayer(true);
    RRectF rect = kSheet;
    notes->Draw(rect, 1.0f);
    SetDrawingTopLayer(false);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    // Waits until the drawing is complete before the pixels are read.
    glFinish();
    Picture p = ImageProbe::ReadFramebuffer(kWidth, kHeight);
    // The blend function applies to alpha too, so a half-transparent sprite on an opaque page
    // leaves 0.25 + 0.5 = 0.75. Alpha is set to full, otherwise the saved picture would be
    // see-through there.
    for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
  }

  std::u16string previousSkin;
  FakeApp app;
  TestControl owner;
  RGUIRichTextEditor* notes = nullptr;
  std::unique_ptr<ROffscreenTarget> target;
};

// Four passes, each with an editor of its own. The skin is chosen before the editor opens, and the
// trace names the pass in any failure.
TEST_F(NotesEditorDrawTest, FullScreenAndDockedInBothSkins) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    const std::string skinName = skin[0] == u'D' ? "day" : "night";
    for (bool docked : {false, true}) {
      SCOPED_TRACE(skinName + (docked ? " docked" : " full-screen"));
      OpenNotes(docked);
      ASSERT_TRUE(notes->IsOpen());
      ASSERT_EQ(notes->IsDocked(), docked);
      notes->ApplySkin();
      notes->Update();
      // The title fades in over the first frames (sprites count their fade
      // from the monotonic clock).
      RAppClock::SetFrameTime(MonotonicMilliseconds() + 1000);
      // The frames are really drawn, not only counted: 30 of them move the clock on by 480 ms
      // before the picture that is checked.
      for (int i = 0; i < 30; ++i) {
        RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
        DrawFrame();
      }
      const Picture p = DrawFrame();
      SavePng(skinName + (docked ? "_docked" : "_fullscreen"), p.rgba.data(), p.width, p.height,
              4);

      // Prefers the target width and falls back to the current one where no target is set. It is
      // paired with target positions, so the rectangles describe where a control ends up, even if
      // it is still moving.
      const auto w = [](const RGUIControl* c) {
        return IsTargetSet(c->RawTargetWidth()) ? c->RawTargetWidth() : c->iWidth;
      };
      const auto h = [](const RGUIControl* c) {
        return IsTargetSet(c->RawTargetHeight()) ? c->RawTargetHeight() : c->iHeight;
      };
      const RGUIControl* e = notes->GetEditor();
      // No word was picked by the opening: the text shows in one colour.
      EXPECT_EQ(RTextEditState::GetInstance().GetSelectionLength(), 0);
      // Control positions are relative to the editor's own top. The docked strip is 250 high, so
      // its top lies at 500 - 250 = 250 in the picture.
      const float top = docked ? kHeight - 250 : 0;
      // Pulled in from the edges so that the border of the editing area is not counted.
      const RRectF editorRect{top + e->GetTargetY() + 20, e->GetTargetX() + 20,
                              top + e->GetTargetY() + h(e) - 5,
                              e->GetTargetX() + w(e) - 20};
      // The paper fills the editing area; the notes' dark glyphs lie on it.
      EXPECT_GT(CountNear(p, editorRect, kPaper, 6), 0.5 * (editorRect.right - editorRect.left) *
                                                         (editorRect.bottom - editorRect.top));
      // The wide tolerance lets in the softened edges of the glyphs along with their dark cores.
      EXPECT_GT(CountNear(p, editorRect, RColorRGBA(20, 20, 20, 255), 60), 50);
      // The overlay darkens its band outside the paper (left margin).
      const RRectF margin{top + 60, 2, top + 100, 8};
      const RColorRGBA bg = SkinBackground();
      // The expected blend of a grey of 20 at alpha 230 over the page; the weights 25 and 230 add
      // up to 255. A page channel of 255 becomes 10975 / 255 = 43, one of 0 becomes 18.
      const RColorRGBA dimmed(uint8_t((bg.r * 25 + 20 * 230) / 255),
                              uint8_t((bg.g * 25 + 20 * 230) / 255),
                              uint8_t((bg.b * 25 + 20 * 230) / 255), 255);
      // The margin is 6 wide and 40 high, and all 240 pixels must match.
      EXPECT_EQ(CountNear(p, margin, dimmed, 8), 6 * 40);
      // The Save button shows the accent fill.
      const RGUIButton* save = notes->GetSaveButton();
      const RRectF saveRect{top + save->GetTargetY() + 10, save->GetTargetX() + 10,
                            top + save->GetTargetY() + h(save) - 10,
                            save->GetTargetX() + w(save) - 10};
      EXPECT_GT(CountNear(p, saveRect, RGUIColorManager::GetInstance().GetColor(5), 10), 20);
      // The white title between the top edge and the paper, full-screen only.
      const RRectF titleBand{8, 0, 42, float(kWidth) / 2 + 60};
      const int titlePixels = CountNear(p, titleBand, RColorRGBA(255, 255, 255, 255), 40);
      if (docked) {
        EXPECT_EQ(titlePixels, 0);
      } else {
        EXPECT_GT(titlePixels, 100);
      }
      if (docked) {
        // The page above the strip stays as it was.
        EXPECT_EQ(CountNear(p, RRectF{10, 10, 200, 700}, bg, 2), 190 * 690);
      }
      notes->Close();
      delete notes;
      // Nulled so that TearDown does not close and delete the same editor again.
      notes = nullptr;
    }
  }
}

}  // namespace
