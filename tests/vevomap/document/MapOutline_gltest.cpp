// Screenshots of the tree view in Day and Night: the outline of a
// three-level map docked at the right with a collapsed node, a selected
// item with its three buttons, a drag in progress; and a folder tree.
// Probed for the docked place, the buttons, the drag image and readable
// folder names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUITreeView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUITextWithIcon.h"
#include "styles/RThemeStyles.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RMapStylesUi.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/document/RVevoMapEditorUi.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"

namespace {

using Picture = ImageProbe::Picture;

class OutlineSheetTest : public SheetHarness {
 protected:
  void SetUp() override {
    SheetHarness::SetUp();
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
    InstallGuiContent();
    sheetHasTopLayer = true;
  }
  void TearDown() override {
    if (editor && editor->GetOutline()) editor->GetOutline()->Close();
    DropRoot();
    RVevoMapEditorUi::Reset();
    RMapStylesUi::Reset();
    SheetHarness::TearDown();
  }
  // Input as the window delivers it to the docked view.
  void Send(RGUIControl* view, uint32_t message, float x, float y) {
    SetActiveTouchCount(1);
    SetLastPointerPosition(x, y);
    RInputEvent e;
    e.uMessage = message;
    e.fX = e.fRawX = x;
    e.fY = e.fRawY = y;
    e.bHasPosition = true;
    e.iPointerCount = 1;
    e.tTime = RAppClock::GetFrameTime();
    view->HandleInput(Sheet(), 1.0f, &e, false);
  }
  void Frames(RGUIControl* view, int n) {
    for (int i = 0; i < n; ++i) {
      RInput::DeliverQueuedMessages();
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 50);
      view->Update();
      view->Tick();
    }
  }
  RGUIVevoMapNode* Node(RGUIVevoMapNode* parent, const char16_t* title, const RColorRGBA& colour) {
    auto* node = new RGUIVevoMapNode(true);
    if (parent)
      editor->AddNode(parent, node, true, false, -1);
    else
      editor->AddTopLevelNode(node, false);
    node->SetTitleText(title, nullptr);
    node->cBackgroundColor = colour;
    node->cFrameColor = colour;
    return node;
  }
  static RPointF Middle(const RRectF& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

  RGUIVevoMapEditor* editor = nullptr;
};

TEST_F(OutlineSheetTest, TheOutlineOfAThreeLevelMapDockedRight) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    editor = new RGUIVevoMapEditor(nullptr, false, true);
    root->AddChild(editor);
    RGUIVevoMapNode* a = Node(nullptr, u"Project plan", {60, 120, 200, 255});
    RGUIVevoMapNode* a0 = Node(a, u"Research", {230, 120, 40, 255});
    Node(a0, u"Interviews", {250, 220, 120, 255});
    Node(a0, u"A very long title that the outline has to cut short with dots", {40, 40, 40, 255});
    RGUIVevoMapNode* a1 = Node(a, u"Design", {120, 200, 90, 255});
    Node(a1, u"Sketches", {200, 240, 190, 255});
    RGUIVevoMapNode* b = Node(nullptr, u"Holidays", {190, 60, 160, 255});
    RGUIVevoMapNode* b0 = Node(b, u"Collapsed trip", {90, 90, 220, 255});
    Node(b0, u"Hidden", {255, 255, 255, 255});
    b0->bSubNodesExpanded = false;
    Node(nullptr, u"Ideas", {250, 250, 250, 255});
    editor->OrderCanvasChildren();
    editor->EnterEditMode();
    editor->ShowOutline();
    RGUITreeView* view = editor->GetOutline();
    Frames(view, 40);
    // Docked at the right edge, 400 wide, the sheet's height.
    const RRectF box = view->GetScreenRect(true, false);
    EXPECT_NEAR(box.right, sheetWidth, 1.0f);
    EXPECT_NEAR(box.right - box.left, DpiScaleX(400), 1.0f);
    EXPECT_EQ(view->GetRowCount(), 9);
    EXPECT_TRUE(view->GetItemOfNode(b0)->GetIconShape()->bSelected);

    // "Research" selected by a click: its three buttons show beside it.
    const RRectF research = view->GetItemOfNode(a0)->GetScreenRect(true, false);
    Send(view, 513, research.right - 4, Middle(research).y);
    Send(view, 514, research.right - 4, Middle(research).y);
    Frames(view, 2);
    ASSERT_EQ(view->GetSelectedItem(), view->GetItemOfNode(a0));
    for (int id : {RGUITreeView::kAddButton, RGUITreeView::kEditButton,
                   RGUITreeView::kDeleteButton})
      ASSERT_TRUE(view->GetButton(id)->bVisible) << id;

    const Picture selected = DrawSheet({view}, 8);
    Save(selected, "Outline_Selected_" + name);
    // The delete button, white, right of the selected item.
    const RRectF del = view->GetButton(RGUITreeView::kDeleteButton)->GetScreenRect(true, false);
    EXPECT_GE(del.left, research.right - 1);
    EXPECT_GT(CountNear(selected, {del.top + 3, del.left + 3, del.top + 8, del.left + 8},
                        {255, 255, 255, 255}, 30), 10);
    // Left of the outline the sheet shows through.
    EXPECT_GT(CountNear(selected, {100, 300, 200, 310}, SkinBackground(), 8), 800);

    // "Design" dragged down over "Holidays".
    const RRectF design = view->GetItemOfNode(a1)->GetScreenRect(true, false);
    const RRectF holidays = view->GetItemOfNode(b)->GetScreenRect(true, false);
    Send(view, 513, design.right - 4, Middle(design).y);
    Frames(view, 15);
    ASSERT_TRUE(view->IsDragging());
    Send(view, 512, design.right + 10, Middle(holidays).y - 8);
    Frames(view, 1);
    const Picture drag = DrawSheet({view}, 8);
    Save(drag, "Outline_Drag_" + name);
    // The drag image lies under the pointer, below where the item was.
    const RRectF image = view->GetDragImage()->GetScreenRect(true, false);
    EXPECT_GT(image.top, design.bottom);
    EXPECT_LT(image.top, Middle(holidays).y);
    Send(view, 514, design.right + 10, Middle(holidays).y - 8);
    view->Close();
    editor = nullptr;
  }
}

TEST_F(OutlineSheetTest, AFolderTree) {
  const std::string base = TestEnv::MakeTempDir("folders");
  for (const char* f : {"Maps", "Maps/Work", "Maps/Work/2025", "Maps/Work/2026", "Maps/Home",
                        "Maps/Home/Garden", "Maps/Archive"})
    std::filesystem::create_directories(base + "/" + f);
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    auto* view = new RGUITreeView(true);
    view->SetPosition(60, 40);
    view->SetSize(420, 560);
    root->AddChild(view);
    view->ShowFolders(RStringUtils::ToUTF16(base + "/Maps"), u"My maps",
                      RStringUtils::ToUTF16(base + "/Maps/Work/2026"), true, 0, nullptr, false,
                      true, false);
    Frames(view, 5);
    EXPECT_EQ(view->GetRowCount(), 6);
    const Picture p = DrawSheet({}, 8);
    Save(p, "FolderTree_" + name);
    // The view's background is the skin's menu colour.
    const RColorRGBA menu = RGUIColorManager::GetInstance().GetMenuColor();
    EXPECT_GT(CountNear(p, {500, 400, 520, 440}, menu, 8), 600);
    // The names are written in the skin's text colour, readable in both.
    const RRectF first = view->GetRowItem(0)->GetScreenRect(true, false);
    EXPECT_GT(CountNear(p, first, RGUIColorManager::GetInstance().GetTextColor(), 60), 100);
    view->Close();
  }
}

}  // namespace
