#pragma once
// A GL fixture for screenshot sheets of controls: the toolkit hooks and
// widget types installed, the GUI asset groups and the default font loaded,
// a screen of sheetWidth x sheetHeight drawn into an off-screen target
// over the skin's background. Tests build controls under root (and pop-ups
// on the top layer), settle them, draw a sheet, probe it and save it per
// skin.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "foundation/RAppClock.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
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

// The top layer drawn as the program's frame draws it: in the top-layer
// pass, where an active editor (a prompt's field) draws, and a control with
// a parent in its parent's frame. Drawn outside that pass, the field of an
// open prompt leaves itself out.
class TopLayerPass : public TestControl {
 public:
  void Draw(RRectF& rect, float scale) override {
    SetDrawingTopLayer(true);
    for (RGUIControl* control : GetTopLayerOrder()) {
      if (!IsControlAlive(control)) continue;
      RGUIControl* parent = control->GetParent();
      if (parent && IsControlLive(parent)) {
        RRectF r = parent->GetTargetScreenRect(true, false);
        control->Draw(r, parent->fScreenScale);
      } else {
        RRectF r = rect;
        control->Draw(r, scale);
      }
    }
    SetDrawingTopLayer(false);
  }
};

class SheetHarness : public GLHarness {
 protected:
  static constexpr int kSheetWidth = 1000;
  static constexpr int kSheetHeight = 700;
  // A fixture may choose another size and these drawing options in its
  // constructor.
  int sheetWidth = kSheetWidth;
  int sheetHeight = kSheetHeight;
  // Off for sheets whose test ticks its controls to their end itself: they
  // are drawn as they stand, no frame time passing between the draws and
  // no frame ticks running.
  bool drawAdvancesFrames = true;
  // The pop-ups the test opens: the top layer, drawn over the root's
  // children and dropped with the root.
  bool sheetHasTopLayer = false;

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
    if (sheetHasTopLayer) {
      for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    }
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
    MakeBackground();
  }

  // The sheet's background at the sheet's size, in the skin's colour.
  void MakeBackground() {
    background = std::make_unique<RSpritePath>();
    background->SetFade(false);
    background->bFill = true;
    background->cFillColor = SkinBackground();
    background->AddRectFromPoints({0, 0}, {float(sheetWidth), float(sheetHeight)});
  }

  // Frames of 16 ms as the frame tick runs them: the top layer's queue,
  // the posted messages, then the root's children (and the sheet's top
  // layer) updated and ticked.
  void Settle(int frames = 120) {
    for (int i = 0; i < frames; ++i) {
      ProcessTopLayerQueue();
      RInput::DeliverQueuedMessages();
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      for (int c = 0; c < root->GetChildCount(); ++c) {
        root->GetChild(c)->Update();
        root->GetChild(c)->Tick();
      }
      if (!sheetHasTopLayer) continue;
      for (RGUIControl* top : GetTopLayerOrder()) {
        if (!IsControlAlive(top)) continue;
        top->Update();
        if (top->bVisible) top->Tick();
      }
    }
  }

  // Draws the background, then each control (the root's children first,
  // the top layer last), `times` times 40 ms of frame time apart, so that
  // fades advance.
  ImageProbe::Picture DrawSheet(const std::vector<RGUIControl*>& extra = {}, int times = 1) {
    glBindFramebuffer(GL_FRAMEBUFFER, target->GetFramebuffer());
    glViewport(0, 0, sheetWidth, sheetHeight);
    for (int i = 0; i < times; ++i) {
      if (drawAdvancesFrames) {
        // Sprites count their fades from the monotonic clock they were
        // made at: the frame time runs on from it.
        const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
        RAppClock::SetFrameTime(std::max(RAppClock::GetFrameTime(), now) + 40);
        // The frame's GPU queues: texture uploads the drawing asked for.
        for (int step = 0; step < 4; ++step) Tick();
      }
      glClearColor(1, 0, 1, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glEnable(GL_SCISSOR_TEST);
      SetClipRect(Sheet());
      background->Draw(Sheet(), 1.0f);
      // Each control is given the whole sheet, as the frame gives it.
      const auto draw = [this](RGUIControl* control) {
        RRectF rect = Sheet();
        control->Draw(rect, 1.0f);
      };
      if (root) {
        for (int c = 0; c < root->GetChildCount(); ++c) draw(root->GetChild(c));
      }
      for (RGUIControl* control : extra) draw(control);
      if (sheetHasTopLayer) {
        for (RGUIControl* top : GetTopLayerOrder()) {
          if (IsControlAlive(top)) draw(top);
        }
      }
      glDisable(GL_SCISSOR_TEST);
      glDisable(GL_BLEND);
    }
    glFinish();
    ImageProbe::Picture p = ImageProbe::ReadFramebuffer(sheetWidth, sheetHeight);
    for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
  }

  // Drawn until the fades have ended: two draws 40 ms of frame time apart
  // give the same picture (a bound only a failure reaches). Not for sheets
  // that blink or move for good.
  ImageProbe::Picture DrawSheetSettled(const std::vector<RGUIControl*>& extra = {}) {
    ImageProbe::Picture last = DrawSheet(extra, 1);
    for (int i = 0; i < 250; ++i) {
      ImageProbe::Picture next = DrawSheet(extra, 1);
      if (next.rgba == last.rgba) return next;
      last = std::move(next);
    }
    ADD_FAILURE() << "the sheet kept changing";
    return last;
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
