// The theme list over a map in Day and Night: its grid of 26 thumbnails at
// the right edge, each cell showing its theme's picture (the pack's
// "Themes/*" images) above the theme's name, and the map beside it under
// the previewed theme with the palette panel that follows the preview.
// Probed by pixels; the sheets are saved to test-artifacts.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/RStringUtils.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "render/RAnimation.h"
#include "styles/RColorSchemaList.h"
#include "styles/RGUIPaletteSelectionDlg.h"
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

class ThemesGlTest : public SheetHarness {
 protected:
  ThemesGlTest() {
    sheetWidth = 1200;
    sheetHeight = 800;
    sheetHasTopLayer = true;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallGuiContent();
    ASSERT_TRUE(RAnimation::LoadAnimations(
        {u"GUI/ContextMenu", u"GUI/ListViews", u"Themes", u"GUI/CheckBoxes/Simple"}));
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
    RGUIVevoMapNode* top = editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
    top->SetTitleText(u"Ideas", nullptr);
    top->SetPosition(250, 350);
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

  RVevoMapThemeGrid* List() {
    RGUIContextMenu* list = editor->pThemeList;
    return list && IsControlAlive(list) ? static_cast<RVevoMapThemeGrid*>(list) : nullptr;
  }

  RGUIVevoMapEditor* editor = nullptr;
};

TEST_F(ThemesGlTest, TheListShowsEveryThemesThumbnailBesideTheMap) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    NewMap(skin);
    ASSERT_TRUE(editor->OnCommand(3038, nullptr, nullptr, nullptr));
    Settle(60);
    RVevoMapThemeGrid* list = List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 26);
    const RRectF grid = list->GetScreenRect(true, false);
    // At the right edge, two cells of min(185, 600) wide, as high as the
    // screen allows.
    EXPECT_NEAR(grid.right, 1200, 1);
    EXPECT_NEAR(grid.right - grid.left, 2 * 185, 1);
    EXPECT_NEAR(grid.bottom - grid.top, 800, 1);
    Picture p = DrawSheet({}, 8);
    Save(p, "List_" + name);
    // Each thumbnail in view is a picture: many colours, not the menu's
    // flat colour alone.
    int pictures = 0;
    for (int i = 0; i < list->GetItemCount(); ++i) {
      RGUIButton* cell = list->GetButton(i);
      ASSERT_NE(cell, nullptr);
      const RRectF r = cell->GetScreenRect(true, false);
      if (r.bottom > 800 || r.top < 0) continue;
      EXPECT_NEAR(r.right - r.left, 185 - DpiScaleX(4), 1) << i;
      EXPECT_NEAR(r.bottom - r.top, 0.63f * 185 - DpiScaleX(4), 1) << i;
      std::set<uint32_t> colours;
      for (int y = int(r.top) + 4; y < int(r.bottom) - 30; y += 3)
        for (int x = int(r.left) + 8; x < int(r.right) - 8; x += 3) {
          const uint8_t* px = &p.rgba[(size_t(y) * p.width + x) * 4];
          colours.insert(uint32_t(px[0] / 16) << 8 | uint32_t(px[1] / 16) << 4 | (px[2] / 16));
        }
      EXPECT_GE(colours.size(), 3u) << i;
      ++pictures;
    }
    EXPECT_GE(pictures, 12);

    // A dark theme previewed: the map turns dark beside the list, the
    // palette panel opens at the tapped cell.
    int dark = 0;
    for (size_t i = 0; i < vecThemeOrder.size(); ++i)
      if (vecThemeOrder[i] == 1) dark = int(i);
    ASSERT_TRUE(editor->OnCommand(100001, nullptr,
                                  reinterpret_cast<char16_t*>(list->GetButton(dark)), nullptr));
    Settle(60);
    p = DrawSheet({}, 8);
    Save(p, "Preview_" + name);
    EXPECT_EQ(editor->mapTheme, 1);
    EXPECT_GT(CountNear(p, {100, 20, 200, 120}, FindThemeStyle(1).cBackground, 10), 5000);
    ASSERT_NE(editor->pThemePalettePanel, nullptr);
    EXPECT_TRUE(editor->pThemePalettePanel->IsOpen());
    ASSERT_TRUE(editor->OnCommand(3039, nullptr, nullptr, nullptr));
    Settle(10);
    EXPECT_EQ(editor->mapTheme, 0);
  }
}

}  // namespace
