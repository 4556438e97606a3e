// The editor's map context menu (with a node on the clipboard, so all five
// rows) and the schema menu with its taller rows, over a map with a
// selected node, Day and Night. Probed by pixels; the sheets are saved to
// test-artifacts.
#include <gtest/gtest.h>

#include <string>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUIListView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RPointerState.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "render/RAnimation.h"
#include "styles/RThemeStyles.h"
#include "support/SheetHarness.h"
#include "vevomap/document/RClipboardNode.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/editor/RVevoMapEditorMenus.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "MapDrawingSupport.h"

namespace {

using Picture = ImageProbe::Picture;

const RColorRGBA kBlue(70, 120, 210, 255);
const RColorRGBA kFrame(20, 20, 20, 255);
const RColorRGBA kWhite(255, 255, 255, 255);

class EditorMenusGlTest : public SheetHarness {
 protected:
  EditorMenusGlTest() {
    sheetWidth = 1200;
    sheetHeight = 800;
    sheetHasTopLayer = true;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallGuiContent();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ContextMenu", u"GUI/ListViews"}));
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
  }
  void TearDown() override {
    RClipboardNode::Release();
    SheetHarness::TearDown();
    RVevoMapEditorUi::Reset();
  }

  // An interactive editor over the sheet in edit mode, one node selected.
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
    canvas->SetShowBackground(false);
    canvas->SetContentMargins(0, 0);
    canvas->SetZoomEnabled(false);
    background->cFillColor = kWhite;
    editor->EnterEditMode();
    editor->ApplySkin();
    auto* node = editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
    GiveShape(node, 500, 340, 200, 80, kBlue, kFrame);
    canvas->OnLayoutInvalidated();
    canvas->Update();
    editor->pSelectedNode = node;
    node->Select(true, false);
  }
  // The menu the call showed, opened at the press point and run to its
  // size.
  RGUIContextMenu* Open(void (*show)(RGUIVevoMapEditor*, RGUIControl*), float x, float y) {
    SetLastPointerPosition(x, y);
    show(editor, nullptr);
    RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
    EXPECT_NE(menu, nullptr);
    if (menu == nullptr) return nullptr;
    menu->SetFade(false);
    Settle(90);
    return menu;
  }
  // Each row of the open list: mostly the menu's colour, with ink of the
  // text colour in it.
  void ExpectRows(const Picture& p, RGUIContextMenu* menu, int rows, float pitch) {
    RGUIListView* list = menu->GetList();
    ASSERT_EQ(list->GetItemCount(), rows);
    EXPECT_NEAR(list->GetItemHeight(), pitch, 0.5f);
    const RRectF r = list->GetScreenRect(true, false);
    EXPECT_NEAR(r.bottom - r.top, rows * pitch, 1);
    const RColorRGBA menuColour = SkinMenu();
    const RColorRGBA text = SkinText();
    for (int i = 0; i < rows; ++i) {
      SCOPED_TRACE(testing::Message() << "row " << i);
      const RRectF row{r.top + i * pitch, r.left, r.top + (i + 1) * pitch, r.right};
      const float area = (row.right - row.left) * (row.bottom - row.top);
      EXPECT_GT(CountNear(p, row, menuColour, 8), 0.4 * area);
      EXPECT_GT(CountNear(p, row, text, 60), 40);
    }
  }

  RGUIVevoMapEditor* editor = nullptr;
};

TEST_F(EditorMenusGlTest, TheMapContextMenuAndTheSchemaMenuPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    NewMap(skin);
    RClipboardNode::Set(new RGUIVevoMapNode(true));

    // The map's menu below a long press on the empty canvas: five rows of
    // 30 + 2 x 10.
    RGUIContextMenu* menu = Open(&RVevoMapEditorMenus::ShowMapContextMenu, 200, 120);
    ASSERT_NE(menu, nullptr);
    Picture p = DrawSheet({}, 2);
    Save(p, "EditorMenus_map_" + name);
    ExpectRows(p, menu, 5, 50);
    menu->Close(false);
    Settle(30);

    // The schema menu: four rows of 45 + 2 x 10.
    menu = Open(&RVevoMapEditorMenus::ShowSchemaMenu, 760, 200);
    ASSERT_NE(menu, nullptr);
    p = DrawSheet({}, 2);
    Save(p, "EditorMenus_schema_" + name);
    ExpectRows(p, menu, 4, 65);
    menu->Close(false);
    Settle(30);
    RClipboardNode::Release();
  }
}

}  // namespace
