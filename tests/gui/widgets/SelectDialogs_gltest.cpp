// Screenshots per skin (Day and Night), probed and saved for a person to
// look at: the item-select dialog in confirm mode (a titled grid of shapes
// with captions, one selected, a row of choices, Cancel and OK) and the
// language dialog with its menu of language pictures open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIListView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIItemSelectDialog.h"
#include "gui/widgets/RGUILangSelectionDlg.h"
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

namespace {

using namespace ImageProbe;

constexpr int kWidth = 1000;
constexpr int kHeight = 700;
const RRectF kSheet{0, 0, float(kHeight), float(kWidth)};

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

RRectF ScreenOf(RGUIControl* c) { return c->GetScreenRect(true, false); }

class SelectDialogSheetTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    previousSkin = RGUIColorManager::GetInstance().GetCurrentSkin().name;
    InstallGuiCoreHooks();
    InstallGuiWidgets();
    InstallGuiContent();
    RAppInterface::Register(&app);
    SetDpi(150, 150);
    SetScreenRect(kSheet);
    GetSavedScreenRect(true);
    ASSERT_TRUE(RLang::GetInstance().LoadLanguage(u"en"));
    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    RAnimation::Shutdown();
    ASSERT_TRUE(RAnimation::EnumerateAnimations(u""));
    ASSERT_TRUE(RAnimation::LoadAnimations(
        {u"GUI/Misc", u"GUI/Buttons/Flat", u"GUI/CheckBoxes/Default", u"GUI/ScrollBars/Mobile",
         u"GUI/ScrollBars/Default", u"GUI/ListViews/White", u"Icons/Simple/64x64",
         u"Icons/Lang/black", u"Icons/Lang/white"}));
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
    ASSERT_TRUE(RFont::EnsureFamilyLoaded(u"LiberationSans"));

    target = std::make_unique<ROffscreenTarget>(kWidth, kHeight);
    ASSERT_TRUE(target->IsComplete());
    RGLCaps::SetViewHeight(kHeight);
    RGLCaps::SetShaderUnits(kWidth * 0.5f, kHeight * 0.5f);
    UpdateShaderViewUnits();
    glViewport(0, 0, kWidth, kHeight);
  }

  void TearDown() override {
    DropAll();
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

  void DropAll() {
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    if (root) root->DeleteLater();
    for (int i = 0; i < 4; ++i) DeleteQueuedControls();
    root = nullptr;
  }

  void NewRoot() {
    DropAll();
    root = new TestControl();
    root->SetSize(float(kWidth), float(kHeight));
    background = std::make_unique<RSpritePath>();
    background->SetFade(false);
    background->bFill = true;
    background->cFillColor = SkinBackground();
    background->AddRectFromPoints({0, 0}, {float(kWidth), float(kHeight)});
  }

  // Frames until every animation has ended, as the frame tick runs them.
  void Settle() {
    for (int i = 0; i < 90; ++i) {
      ProcessTopLayerQueue();
      RInput::DeliverQueuedMessages();
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      for (int c = 0; c < root->GetChildCount(); ++c) root->GetChild(c)->Tick();
      for (RGUIControl* top : GetTopLayerOrder()) {
        if (IsControlAlive(top) && top->bVisible) top->Tick();
      }
    }
  }

  Picture DrawSheet(int times) {
    glBindFramebuffer(GL_FRAMEBUFFER, target->GetFramebuffer());
    glViewport(0, 0, kWidth, kHeight);
    for (int i = 0; i < times; ++i) {
      glClearColor(1, 0, 1, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glEnable(GL_SCISSOR_TEST);
      SetClipRect(kSheet);
      background->Draw(kSheet, 1.0f);
      for (int c = 0; c < root->GetChildCount(); ++c) {
        RRectF rect = kSheet;
        root->GetChild(c)->Draw(rect, 1.0f);
      }
      for (RGUIControl* top : GetTopLayerOrder()) {
        RRectF rect = kSheet;
        if (IsControlAlive(top)) top->Draw(rect, 1.0f);
      }
      glDisable(GL_SCISSOR_TEST);
      glDisable(GL_BLEND);
    }
    glFinish();
    Picture p = ImageProbe::ReadFramebuffer(kWidth, kHeight);
    for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
  }

  void Save(const Picture& p, const std::string& name) {
    EXPECT_FALSE(SavePng(name, p.rgba.data(), p.width, p.height, 4).empty());
  }

  // Some text on the background so that the dimming shows.
  void AddBackdropText() {
    for (int i = 0; i < 6; ++i) {
      auto* label = new RGUIStaticText(true);
      label->SetText(u"Holiday plans - the map behind the dialog");
      label->SetTextHeight(26);
      label->SetTextColor(SkinText());
      label->SetPosition(20, 30 + i * 110.0f);
      label->SetSize(600, 40);
      label->SetFade(false);
      root->AddChild(label);
    }
  }

  TestControl* root = nullptr;
  FakeApp app;
  std::u16string previousSkin;
  std::unique_ptr<RSpritePath> background;
  std::unique_ptr<ROffscreenTarget> target;
};

TEST_F(SelectDialogSheetTest, ItemSelectPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    RGUIColorManager& colours = RGUIColorManager::GetInstance();
    NewRoot();
    AddBackdropText();
    auto* dialog = new RGUIItemSelectDialog(true);
    root->AddChild(dialog);
    dialog->SetFade(false);
    dialog->ClearItems();
    const int types[] = {RGUIShape::kEllipse, RGUIShape::kRect, RGUIShape::kRoundRect,
                         RGUIShape::kHexagon, RGUIShape::kDiamond, RGUIShape::kOctagon,
                         RGUIShape::kShield, RGUIShape::kStar};
    const char16_t* captions[] = {u"Ellipse", u"Box", u"Rounded", u"Hexagon",
                                  u"Diamond", u"Octagon", u"Shield", u"Star"};
    for (int i = 0; i < 8; ++i) {
      RGUIShape shape;
      shape.SetType(types[i]);
      shape.SetBackColor(RColorRGBA(240, 200, 90, 255));
      shape.SetFrameColor(RColorRGBA(120, 80, 20, 255));
      shape.fFrameThickness = 3;
      shape.bDoShadow = false;
      shape.rPadding = {18, 18, 18, 18};
      dialog->AddShapeItem(shape, captions[i], -1, 0, i == 2);
    }
    dialog->AddCheckItem(u"Apply to siblings", true, 24);
    dialog->AddCheckItem(u"Keep size", false, 24);
    dialog->AddButton(u"Reset", 77, root, 24);
    dialog->GetTitle()->SetText(u"Node Shape");
    dialog->Open(4, false, 1, 2, root, true);
    dialog->SetFade(false);
    Settle();
    const Picture p = DrawSheet(20);
    Save(p, "ItemSelect_" + name);

    const RRectF box = ScreenOf(dialog);
    EXPECT_FLOAT_EQ(box.right - box.left, 400);
    EXPECT_FLOAT_EQ(box.bottom - box.top, 600);
    // Outside: the background dimmed by (20, 20, 20) at alpha 200.
    const RColorRGBA back = SkinBackground();
    const auto dim = [](uint8_t c) { return uint8_t((c * 55 + 20 * 200) / 255); };
    EXPECT_LT(Distance(p.At(kWidth - 5, kHeight - 5),
                       RColorRGBA(dim(back.r), dim(back.g), dim(back.b), 255)),
              8);
    // The grid's panel in colour 3, the shapes' fill, OK in colour 6.
    const RRectF grid = ScreenOf(dialog->GetShapePanel());
    EXPECT_GT(CountNear(p, grid, colours.GetColor(3), 10), 5000);
    EXPECT_GT(CountNear(p, grid, RColorRGBA(240, 200, 90, 255), 10), 5000);
    EXPECT_GT(CountNear(p, ScreenOf(dialog->GetOkButton()), colours.GetColor(6), 20), 1500);
    EXPECT_GT(CountNear(p, ScreenOf(dialog->GetChoicePanel()), colours.GetColor(2), 10), 3000);
    // The title's white ink above the grid.
    const RRectF title = ScreenOf(dialog->GetTitle());
    EXPECT_GT(CountNear(p, title, RColorRGBA(255, 255, 255, 255), 40), 100);
    DropAll();
  }
}

TEST_F(SelectDialogSheetTest, LanguageMenuPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    RGUIColorManager& colours = RGUIColorManager::GetInstance();
    NewRoot();
    AddBackdropText();
    RGUILangSelectionDlg* dialog = ShowLanguageSelection();
    ASSERT_TRUE(IsControlAlive(dialog));
    dialog->SetFade(false);
    Settle();
    Picture p = DrawSheet(20);
    Save(p, "LanguageDialog_" + name);
    const RRectF box = ScreenOf(dialog);
    EXPECT_FLOAT_EQ(box.right - box.left, 350);
    EXPECT_GT(CountNear(p, ScreenOf(dialog->GetLanguageButton()), colours.GetColor(1), 10),
              4000);
    // The title's ink: white on the dark panel, the text colour on the
    // Day skin's white one.
    const RColorRGBA titleInk = std::u16string(skin) == u"Day" ? colours.GetColor(7)
                                                               : RColorRGBA(255, 255, 255, 255);
    EXPECT_GT(CountNear(p, ScreenOf(dialog->GetTitle()), titleInk, 40), 100);

    // The menu of pictures below the language button.
    dialog->OnCommand(RGUILangSelectionDlg::kLanguageButtonId, dialog->GetLanguageButton(),
                      nullptr, nullptr);
    RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
    ASSERT_NE(menu, nullptr);
    menu->SetFade(false);
    Settle();
    p = DrawSheet(20);
    Save(p, "LanguageMenu_" + name);
    const RColorRGBA menuColour = colours.GetMenuColor();
    const RRectF list = ScreenOf(menu->GetList());
    // 28 rows do not fit above or below the button: a short list that
    // scrolls.
    EXPECT_EQ(menu->GetList()->GetItemCount(), 28);
    EXPECT_GT(list.bottom - list.top, 150);
    EXPECT_GT(CountNear(p, list, menuColour, 10), 10000);
    // The pictures' ink: black on the light Day menu, white on the dark one.
    const RColorRGBA ink = std::u16string(skin) == u"Day" ? RColorRGBA(0, 0, 0, 255)
                                                          : RColorRGBA(255, 255, 255, 255);
    EXPECT_GT(CountNear(p, list, ink, 60), 300);
    DropAll();
  }
}

}  // namespace
