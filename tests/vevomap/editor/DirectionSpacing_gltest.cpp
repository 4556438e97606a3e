// The layout direction dialog (opened by the theme list after a layout
// theme's preview) and the sub-node spacing panel (docked at the bottom)
// over a map in Day and Night. Probed by pixels; the sheets are saved to
// test-artifacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "foundation/RStringUtils.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUISlideInDock.h"
#include "render/RAnimation.h"
#include "styles/RColorSchemaList.h"
#include "styles/RGUILayoutDirectionDlg.h"
#include "styles/RGUIVevoMapLayoutSchemaSpacingSlideIn.h"
#include "styles/RStylesSetup.h"
#include "styles/RThemeStyles.h"
#include "styles/RThemeTables.h"
#include "support/SheetHarness.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/editor/RVevoMapColorSchemas.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "vevomap/editor/RVevoMapThemeGrid.h"
#include "vevomap/editor/RVevoMapThemes.h"

namespace {

using Picture = ImageProbe::Picture;

class DirectionSpacingGlTest : public SheetHarness {
 protected:
  DirectionSpacingGlTest() {
    sheetWidth = 1200;
    sheetHeight = 800;
    sheetHasTopLayer = true;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallGuiContent();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ContextMenu", u"GUI/ListViews", u"Themes",
                                            u"GUI/CheckBoxes/Simple", u"GUI/CheckBoxes/Default",
                                            u"ZeraVur", u"GUI/Panels/Default"}));
    InstallStyles();
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
    ForgetColorSchemaLists();
    ASSERT_TRUE(InstallColorSchemaList());
  }
  void TearDown() override {
    SheetHarness::TearDown();
    RVevoMapEditorUi::Reset();
  }

  void NewMap(const char16_t* skin) {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    editor->ReshowEditor();
    editor->SetSize(float(sheetWidth), float(sheetHeight));
    RGUIPanel* canvas = editor->GetCanvas();
    canvas->SetPosition(0, 0);
    canvas->SetSize(float(sheetWidth), float(sheetHeight));
    canvas->SetContentMargins(0, 0);
    canvas->SetZoomEnabled(false);
    editor->EnterEditMode();
    editor->ApplySkin();
    top = editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
    top->SetTitleText(u"Ideas", nullptr);
    top->SetPosition(250, 250);
    for (const char16_t* title : {u"Plan", u"Goals", u"Team"}) {
      RGUIVevoMapNode* sub = editor->AddNode(top, new RGUIVevoMapNode(true), true, false, -1);
      sub->SetTitleText(title, nullptr);
    }
    editor->OrderCanvasChildren();
    RVevoMapColorSchemas::ApplyColorSchema(top, RColorSchema::ConstructRainbow(), true, true,
                                           false, true);
    ASSERT_TRUE(RVevoMapThemes::SetTheme(editor, 0, false, false, true, nullptr));
    Settle(30);
  }

  // Distinct colours (16 levels a channel) inside the rectangle.
  static size_t Colours(const Picture& p, const RRectF& r) {
    std::set<uint32_t> colours;
    for (int y = std::max(0, int(r.top)); y < std::min(p.height, int(r.bottom)); y += 2)
      for (int x = std::max(0, int(r.left)); x < std::min(p.width, int(r.right)); x += 2) {
        const uint8_t* px = p.At(x, y);
        colours.insert(uint32_t(px[0] / 16) << 8 | uint32_t(px[1] / 16) << 4 | (px[2] / 16));
      }
    return colours.size();
  }

  RGUIVevoMapEditor* editor = nullptr;
  RGUIVevoMapNode* top = nullptr;
};

TEST_F(DirectionSpacingGlTest, TheDirectionDialogShowsSixPicturesUnderTheirNames) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    NewMap(skin);
    ASSERT_TRUE(editor->OnCommand(3038, nullptr, nullptr, nullptr));
    Settle(60);
    auto* list = static_cast<RVevoMapThemeGrid*>(editor->pThemeList);
    ASSERT_NE(list, nullptr);
    int index = 0;
    for (size_t i = 0; i < vecThemeOrder.size(); ++i)
      if (vecThemeOrder[i] == 10) index = int(i);
    RGUIButton* cell = list->GetButton(index);
    ASSERT_TRUE(editor->OnCommand(100010, nullptr, reinterpret_cast<char16_t*>(cell), nullptr));
    Settle(60);
    RGUILayoutDirectionDlg* dialog = editor->pThemeDirectionPanel;
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsOpen());
    // Fades run on the wall clock: the sheet shows the settled look.
    dialog->SetFade(false);
    Picture p = DrawSheet({}, 8);
    Save(p, "DirectionDialog_" + name);
    const RRectF d = dialog->GetScreenRect(true, false);
    EXPECT_GT(d.bottom - d.top, 50);
    // Over the skin's first colour, not over the list below it.
    const RColorRGBA back = RGUIColorManager::GetInstance().GetColor(RSkinColors::kBackground);
    EXPECT_GT(CountNear(p, d, back, 10), int((d.bottom - d.top) * (d.right - d.left) / 10));
    // Six buttons, all inside the dialog, each a picture over a label: more
    // than the flat colours, the picture at least 20 high and standing out
    // from what lies under it.
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      auto* button = dynamic_cast<RGUIContentButton*>(dialog->GetChild(i));
      ASSERT_NE(button, nullptr);
      const RRectF r = button->GetScreenRect(true, false);
      EXPECT_GE(r.left, d.left - 0.5f);
      EXPECT_LE(r.right, d.right + 0.5f);
      EXPECT_GE(r.top, d.top - 0.5f);
      EXPECT_LE(r.bottom, d.bottom + 0.5f);
      EXPECT_GE(Colours(p, r), 2u);
      const RRectF picture = button->GetContent()->GetScreenRect(true, false);
      EXPECT_GE(picture.bottom - picture.top, DpiScaleY(20));
      int lo = 3 * 255, hi = 0;
      for (int y = int(picture.top) + 1; y < int(picture.bottom) - 1; ++y)
        for (int x = int(picture.left) + 1; x < int(picture.right) - 1; ++x) {
          const uint8_t* px = p.At(x, y);
          lo = std::min(lo, px[0] + px[1] + px[2]);
          hi = std::max(hi, px[0] + px[1] + px[2]);
        }
      EXPECT_GE(hi - lo, 3 * 100);
    }
    EXPECT_FALSE(dialog->GetChild(6)->bVisible);
    ASSERT_TRUE(editor->OnCommand(3039, nullptr, nullptr, nullptr));
    Settle(10);
  }
}

TEST_F(DirectionSpacingGlTest, TheSpacingPanelDocksAtTheBottomWithSliderBoxAndDone) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    NewMap(skin);
    editor->pSelectedNode = top;
    top->Select(true, false);
    ASSERT_TRUE(editor->OnCommand(6024, nullptr, nullptr, nullptr));
    // The shell lays the docked panels out itself.
    for (int i = 0; i < 60; ++i) {
      Settle(1);
      for (RGUIControl* docked : GetDockedSlideIns()) {
        docked->Update();
        docked->Tick();
      }
    }
    auto* panel = dynamic_cast<RGUIVevoMapLayoutSchemaSpacingSlideIn*>(editor->pSpacingSlideIn);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->IsOpen());
    // Fades run on the wall clock: the sheet shows the settled look.
    panel->SetFade(false);
    Picture p = DrawSheet({panel}, 8);
    Save(p, "SpacingPanel_" + name);
    const RRectF r = panel->GetScreenRect(true, false);
    EXPECT_NEAR(r.bottom, 800, 2);
    EXPECT_NEAR(r.bottom - r.top, DpiScaleY(20 + 1.7f * 45), 1);
    // The slider, box and Done button are drawn: more than flat colour.
    EXPECT_GE(Colours(p, r), 3u);
    // Over the skin's first colour, not over the map.
    const RColorRGBA back = RGUIColorManager::GetInstance().GetColor(RSkinColors::kBackground);
    EXPECT_GT(CountNear(p, r, back, 10), int((r.bottom - r.top) * (r.right - r.left) / 2));
    // Done's icon beside its text, at least 20 high.
    RGUIButton* done = panel->GetDoneButton();
    EXPECT_EQ(done->GetIconPosition(), 1);
    EXPECT_GE(done->GetIconHeight(), DpiScaleY(20));
    HideSlideIns(false, nullptr);
    Settle(10);
  }
}

}  // namespace
