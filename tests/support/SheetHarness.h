#pragma once
// A GL fixture for screenshot sheets of controls: the toolkit hooks and
// widget types installed, the GUI asset groups and the default font loaded,
// a screen of sheetWidth x sheetHeight drawn into an off-screen target
// over the skin's background. Tests build controls under root(), draw a
// sheet, probe it and save it per skin.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "foundation/RAppClock.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGuiWidgetsSetup.h"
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

class SheetHarness : public GLHarness {
 protected:
  static constexpr int kSheetWidth = 1000;
  static constexpr int kSheetHeight = 700;
  // A fixture may choose another size in its constructor.
  int sheetWidth = kSheetWidth;
  int sheetHeight = kSheetHeight;

  void SetUp() override {
    GLHarness::SetUp();
    previousSkin = RGUIColorManager::GetInstance().GetCurrentSkin().name;
    InstallGuiCoreHooks();
    InstallGuiWidgets();
    RAppInterface::Register(&app);
    SetDpi(150, 150);
    SetScreenRect(Sheet());
    GetSavedScreenRect(true);
    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    RAnimation::Shutdown();
    ASSERT_TRUE(RAnimation::EnumerateAnimations(u""));
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/Misc", u"GUI/Sliders/Default",
                                            u"GUI/Buttons/Round", u"GUI/Buttons/Flat", u"App",
                                            u"Icons/Simple/64x64"}));
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
    ASSERT_TRUE(RFont::EnsureFamilyLoaded(u"LiberationSans"));
    target = std::make_unique<ROffscreenTarget>(sheetWidth, sheetHeight);
    ASSERT_TRUE(target->IsComplete());
    RGLCaps::SetViewHeight(sheetHeight);
    RGLCaps::SetShaderUnits(sheetWidth * 0.5f, sheetHeight * 0.5f);
    UpdateShaderViewUnits();
    glViewport(0, 0, sheetWidth, sheetHeight);
  }

  void TearDown() override {
    DropRoot();
    RInput::DeliverQueuedMessages();
    background.reset();
    DeleteQueuedVertexBuffers();
    RAnimation::UnloadAnimations(nullptr);
    RAnimation::Shutdown();
    target.reset();
    RFont::DeleteAllFamilies();
    RAppInterface::Register(nullptr);
    ClearGuiRegistriesAtStart();
    RGUIColorManager::GetInstance().SetSkin(previousSkin);
    GLHarness::TearDown();
  }

  RRectF Sheet() const { return {0, 0, float(sheetHeight), float(sheetWidth)}; }

  void DropRoot() {
    if (root) {
      root->DeleteLater();
      DeleteQueuedControls();
      root = nullptr;
    }
    for (int i = 0; i < 8 && GetPendingDeletionCount() > 0; ++i) DeleteQueuedControls();
  }

  void NewRoot() {
    DropRoot();
    root = new TestControl();
    root->SetSize(float(sheetWidth), float(sheetHeight));
    background = std::make_unique<RSpritePath>();
    background->SetFade(false);
    background->bFill = true;
    background->cFillColor = SkinBackground();
    background->AddRectFromPoints({0, 0}, {float(sheetWidth), float(sheetHeight)});
  }

  // Draws the background, then each control (the root's children first),
  // `times` times 40 ms of frame time apart, so that fades advance.
  ImageProbe::Picture DrawSheet(const std::vector<RGUIControl*>& extra = {}, int times = 1) {
    glBindFramebuffer(GL_FRAMEBUFFER, target->GetFramebuffer());
    glViewport(0, 0, sheetWidth, sheetHeight);
    for (int i = 0; i < times; ++i) {
      // Sprites count their fades from the monotonic clock they were made
      // at: the frame time runs on from it.
      const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
      RAppClock::SetFrameTime(std::max(RAppClock::GetFrameTime(), now) + 40);
      // The frame's GPU queues: texture uploads the drawing asked for.
      for (int step = 0; step < 4; ++step) Tick();
      glClearColor(1, 0, 1, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glEnable(GL_SCISSOR_TEST);
      SetClipRect(Sheet());
      background->Draw(Sheet(), 1.0f);
      RRectF rect = Sheet();
      if (root) {
        for (int c = 0; c < root->GetChildCount(); ++c) root->GetChild(c)->Draw(rect, 1.0f);
      }
      for (RGUIControl* control : extra) control->Draw(rect, 1.0f);
      glDisable(GL_SCISSOR_TEST);
      glDisable(GL_BLEND);
    }
    glFinish();
    ImageProbe::Picture p = ImageProbe::ReadFramebuffer(sheetWidth, sheetHeight);
    for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
  }

  void Save(const ImageProbe::Picture& p, const std::string& name) {
    EXPECT_FALSE(SavePng(name, p.rgba.data(), p.width, p.height, 4).empty());
  }

  static int Distance(const uint8_t* p, const RColorRGBA& c) {
    return std::max({std::abs(p[0] - c.r), std::abs(p[1] - c.g), std::abs(p[2] - c.b)});
  }
  // Pixels of the rectangle within `tolerance` of the colour.
  static int CountNear(const ImageProbe::Picture& p, const RRectF& r, const RColorRGBA& c,
                       int tolerance) {
    int count = 0;
    for (int y = std::max(0, int(r.top)); y < std::min(p.height, int(std::ceil(r.bottom))); ++y) {
      for (int x = std::max(0, int(r.left)); x < std::min(p.width, int(std::ceil(r.right)));
           ++x) {
        count += Distance(p.At(x, y), c) <= tolerance;
      }
    }
    return count;
  }

  TestControl* root = nullptr;
  FakeApp app;
  std::u16string previousSkin;
  std::unique_ptr<RSpritePath> background;
  std::unique_ptr<ROffscreenTarget> target;
};
