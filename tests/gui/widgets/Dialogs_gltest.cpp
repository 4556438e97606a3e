// Screenshots per skin (Day and Night), probed and saved for a person to
// look at: the input dialog in its roomy layout (two labelled fields, three
// buttons) and in its compact layout on a low window, and the search bar
// over a column of labels with its current match highlighted and the
// counter below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "foundation/RAppClock.h"
#include "foundation/RStringUtils.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RGUISearchBar.h"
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
#include "text/RGUIEditTextSingleline.h"
#include "text/RTextSetup.h"

namespace {

using namespace ImageProbe;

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

// A container that draws its children in its own frame.
class DrawingControl : public TestControl {
 public:
  explicit DrawingControl(int type) : TestControl(type) {}
  bool IsTickIdle() const override { return false; }
  bool Tick() override {
    const bool result = TestControl::Tick();
    TickChildren();
    return result;
  }
  RColorRGBA GetBackgroundColor() const override { return SkinBackground(); }
  void Draw(RRectF& rect, float scale) override {
    const RRectF saved = rect;
    const RRectF own{rect.top + iRelativeY / scale, rect.left + iRelativeX / scale,
                     rect.top + (iRelativeY + iHeight) / scale,
                     rect.left + (iRelativeX + iWidth) / scale};
    for (int i = 0; i < GetChildCount(); ++i) {
      RRectF r = own;
      GetChild(i)->Draw(r, scale);
    }
    rect = saved;
  }
};

// c over the background at alpha a, as the blending mixes them.
RColorRGBA Blend(const RColorRGBA& c, const RColorRGBA& back, int a) {
  const auto mix = [a](int x, int y) { return uint8_t((x * a + y * (255 - a)) / 255); };
  return RColorRGBA(mix(c.r, back.r), mix(c.g, back.g), mix(c.b, back.b), 255);
}

RRectF RectOf(const RGUIControl* c) {
  return {c->iRelativeY, c->iRelativeX, c->iRelativeY + c->iHeight, c->iRelativeX + c->iWidth};
}

class DialogSheetTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    previousSkin = RGUIColorManager::GetInstance().GetCurrentSkin().name;
    InstallGuiCoreHooks();
    InstallTextEditing();
    InstallGuiWidgets();
    RAppInterface::Register(&app);
    SetDpi(150, 150);
    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    RAnimation::Shutdown();
    ASSERT_TRUE(RAnimation::EnumerateAnimations(u""));
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/Misc", u"GUI/Buttons/Round",
                                            u"GUI/Buttons/Flat", u"GUI/ScrollBars/Mobile",
                                            u"Icons/Simple/64x64"}));
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
    ASSERT_TRUE(RFont::EnsureFamilyLoaded(u"LiberationSans"));
    ReRegisterSharedControls();
  }

  void TearDown() override {
    CloseSearchBar();
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    if (root) root->DeleteLater();
    for (int i = 0; i < 4; ++i) DeleteQueuedControls();
    RInput::DeliverQueuedMessages();
    target.reset();
    DeleteQueuedVertexBuffers();
    RAnimation::UnloadAnimations(nullptr);
    RAnimation::Shutdown();
    RFont::DeleteAllFamilies();
    RAppInterface::Register(nullptr);
    ClearGuiRegistriesAtStart();
    RGUIColorManager::GetInstance().SetSkin(previousSkin);
    GLHarness::TearDown();
  }

  // A window of w x h with the skin's background.
  void NewScreen(int w, int h) {
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    if (root) root->DeleteLater();
    for (int i = 0; i < 4; ++i) DeleteQueuedControls();
    width = w;
    height = h;
    SetScreenRect({0, 0, float(h), float(w)});
    GetSavedScreenRect(true);
    root = new TestControl();
    root->SetSize(float(w), float(h));
    target = std::make_unique<ROffscreenTarget>(w, h);
    ASSERT_TRUE(target->IsComplete());
    RGLCaps::SetViewHeight(h);
    RGLCaps::SetShaderUnits(w * 0.5f, h * 0.5f);
    UpdateShaderViewUnits();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      ProcessTopLayerQueue();
      RInput::DeliverQueuedMessages();
      root->Tick();
      root->TickChildren();
      for (RGUIControl* c : GetTopLayerOrder()) {
        if (IsControlAlive(c) && c->bVisible) c->Tick();
      }
    }
  }

  // The root's children, then the top layer, over the skin background.
  Picture Draw() {
    glBindFramebuffer(GL_FRAMEBUFFER, target->GetFramebuffer());
    glViewport(0, 0, width, height);
    const RRectF screen{0, 0, float(height), float(width)};
    RSpritePath background;
    background.SetFade(false);
    background.bFill = true;
    background.cFillColor = SkinBackground();
    background.AddRectFromPoints({0, 0}, {float(width), float(height)});
    for (int pass = 0; pass < 2; ++pass) {  // the second with uploaded textures
      glClearColor(1, 0, 1, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glEnable(GL_SCISSOR_TEST);
      SetClipRect(screen);
      background.Draw(screen, 1.0f);
      for (int c = 0; c < root->GetChildCount(); ++c) {
        RRectF rect = screen;
        root->GetChild(c)->Draw(rect, 1.0f);
      }
      // As the frame tick does: a top-layer control with a parent (an
      // active editor) is drawn in its parent's frame, in the top-layer
      // pass (an active editor draws only then).
      SetDrawingTopLayer(true);
      for (RGUIControl* c : GetTopLayerOrder()) {
        if (!IsControlAlive(c)) continue;
        RGUIControl* parent = c->GetParent();
        if (parent && IsControlLive(parent)) {
          RRectF rect = parent->GetTargetScreenRect(true, false);
          c->Draw(rect, parent->fScreenScale);
        } else {
          RRectF rect = screen;
          c->Draw(rect, 1.0f);
        }
      }
      SetDrawingTopLayer(false);
      glDisable(GL_SCISSOR_TEST);
      glDisable(GL_BLEND);
    }
    glFinish();
    Picture p = ImageProbe::ReadFramebuffer(width, height);
    for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
  }

  void Save(const Picture& p, const std::string& name) {
    EXPECT_FALSE(SavePng(name, p.rgba.data(), p.width, p.height, 4).empty());
  }

  RGUIInputDialog* TwoFieldDialog() {
    auto* dialog = new RGUIInputDialog(true);
    dialog->SetFade(false);
    const RColorRGBA text = RGUIColorManager::GetInstance().GetColor(8);
    dialog->SetupField(0, u"Name:", u"Holiday plans", u"", u"/\\:*?\"<>|", false, text);
    dialog->SetupField(1, u"Folder", u"", u"", u"", false, text);
    dialog->Show(1, u"New Map", 1, 2, root, u"Create", u"Cancel", 3, u"Create Another");
    return dialog;
  }

  TestControl* root = nullptr;
  FakeApp app;
  std::u16string previousSkin;
  std::unique_ptr<ROffscreenTarget> target;
  int width = 0;
  int height = 0;
};

TEST_F(DialogSheetTest, InputDialogRoomyAndCompactPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    RGUIColorManager& colours = RGUIColorManager::GetInstance();

    // Roomy: a rounded panel, labels and fields, a row of three buttons.
    NewScreen(700, 500);
    RGUIInputDialog* dialog = TwoFieldDialog();
    Frames(3);
    ASSERT_TRUE(dialog->IsRoomy());
    ASSERT_FALSE(dialog->IsCompact());
    Picture p = Draw();
    Save(p, name + "InputRoomy");
    const RRectF box = RectOf(dialog);
    EXPECT_FLOAT_EQ(box.bottom - box.top, 258);
    // Outside: the background dimmed by (20, 20, 20) at alpha 200.
    const RColorRGBA back = SkinBackground();
    const auto dim = [](uint8_t c) { return uint8_t((c * 55 + 20 * 200) / 255); };
    EXPECT_LT(Distance(p.At(5, 5), RColorRGBA(dim(back.r), dim(back.g), dim(back.b), 255)), 8);
    // The panel's fill between the title and the first label's text.
    const RColorRGBA fill = colours.GetColor(2);
    EXPECT_GT(CountNear(p, {box.top + 40, box.right - 40, box.top + 60, box.right - 20}, fill, 6),
              300);
    // The OK button in colour 6, the other two in colour 1.
    const RRectF ok = RectOf(dialog->GetOkButton());
    const RRectF okScreen{box.top + ok.top, box.left + ok.left, box.top + ok.bottom,
                          box.left + ok.right};
    EXPECT_GT(CountNear(p, okScreen, colours.GetColor(6), 20), 500);
    const RRectF cancel = RectOf(dialog->GetCancelButton());
    EXPECT_GT(CountNear(p,
                        {box.top + cancel.top, box.left + cancel.left, box.top + cancel.bottom,
                         box.left + cancel.right},
                        colours.GetColor(1), 20),
              500);

    // Compact: a window lower than the dialog; no title, no labels.
    NewScreen(700, 190);
    dialog = TwoFieldDialog();
    Frames(3);
    ASSERT_TRUE(dialog->IsCompact());
    p = Draw();
    Save(p, name + "InputCompact");
    EXPECT_FALSE(dialog->GetTitle()->bVisible);
    EXPECT_FALSE(dialog->GetLabel(0)->bVisible);
    const RRectF small = RectOf(dialog);
    EXPECT_FLOAT_EQ(small.bottom - small.top, 165 - 30);
    EXPECT_GT(CountNear(p, small, fill, 6), 2000);
  }
}

TEST_F(DialogSheetTest, SearchBarWithAMatchPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    RGUIColorManager& colours = RGUIColorManager::GetInstance();

    NewScreen(700, 400);
    auto* scope = new DrawingControl(7);
    scope->SetSize(700, 400);
    root->AddChild(scope);
    const char16_t* lines[] = {u"Shopping list", u"Buy bread and milk", u"Call the bakery",
                               u"Bread for the party", u"Walk the dog"};
    float y = 90;
    for (const char16_t* line : lines) {
      auto* label = new RGUIStaticText(true);
      label->SetText(line);
      label->SetTextHeight(28);
      label->SetTextColor(SkinText());
      label->SetPosition(30, y);
      label->SetSize(400, 40);
      label->SetFade(false);
      scope->AddChild(label);
      y += 50;
    }
    // Activating the find field clicks at the last pointer position when it
    // lies in the field; the pointer stays clear of the bar, or the click
    // can land on the bar's close button (where depends on what earlier
    // tests in this process have drawn).
    SetLastPointerPosition(-100, -100);
    ASSERT_TRUE(ShowSearchBar(scope, 2));
    RGUISearchBar* bar = GetSharedSearchBar();
    bar->SetFade(false);
    // The buttons are not the bar's children: they fade in on their own.
    for (int i = 0; i < 4; ++i) bar->GetButton(i)->SetFade(false);
    Frames(2);
    for (char16_t c : std::u16string(u"brea")) {
      RInputEvent e;
      e.uMessage = 258;
      e.uParam = c;
      e.sText = std::u16string(1, c);
      bar->HandleInput(::GetScreenRect(), 1.0f, &e, true);
      RInput::DeliverQueuedMessages();
    }
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 400);
    Frames(2);
    ASSERT_EQ(bar->GetCounterText(), u"1 / 2");
    ASSERT_TRUE(bar->FindNext());  // the second match: "Bread for the party"
    ASSERT_EQ(bar->GetCounterText(), u"2 / 2");
    Frames(2);
    Picture p = Draw();
    Save(p, name + "SearchBar");

    const RRectF r = RectOf(bar);
    EXPECT_FLOAT_EQ(r.right, 698);
    EXPECT_FLOAT_EQ(r.top, 2);
    // The bar's background in the menu colour, the close icon in red.
    EXPECT_GT(CountNear(p, {r.top + 1, r.left + 1, r.top + 6, r.right - 1}, colours.GetColor(1), 6),
              200);
    const RRectF close = RectOf(bar->GetButton(3));
    EXPECT_GT(CountNear(p,
                        {r.top + close.top, r.left + close.left, r.top + close.bottom,
                         r.left + close.right},
                        colours.GetColor(6), 60),
              10);
    // The highlight over "Brea" of the fourth line.
    RGUIControl* match = scope->GetChild(3);
    ASSERT_EQ(bar->GetLastMatch(), match);
    const RRectF m = RectOf(match);
    EXPECT_GT(CountNear(p, {m.top, m.left, m.bottom, m.left + 80},
                        Blend(RColorRGBA(150, 255, 255, 255), SkinBackground(), 200), 12),
              100);
    // The counter's ink just below the bar.
    EXPECT_GT(CountNear(p, {r.bottom, r.left, r.bottom + 30, r.right}, bar->GetCounter().GetTextColor(),
                        60),
              10);
  }
}

}  // namespace
