// Screens of a node's list content per skin: the list at node size with its
// app bar, and the list editor open on it with the new-item dialog. Open
// them and look.
#include <gtest/gtest.h>

#include <string>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIDetailListWithBar.h"
#include "gui/content/RGUIListEditor.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/widgets/RGUIAppBar.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "support/SheetHarness.h"
#include "text/RTextSetup.h"

namespace {

using ImageProbe::Picture;

const RColorRGBA kPanel(30, 90, 160, 255);
const RColorRGBA kTitle(255, 255, 255, 255);

// A node's content holder (type 29) that draws its content where it sits.
class Holder : public RGUIControl {
 public:
  Holder() : RGUIControl(29, true) {}
  void Draw(RRectF& rect, float scale) override {
    RRectF own{rect.top + iRelativeY / scale, rect.left + iRelativeX / scale,
               rect.top + (iRelativeY + iHeight) / scale,
               rect.left + (iRelativeX + iWidth) / scale};
    for (int i = 0; i < GetChildCount(); ++i) {
      RRectF r = own;
      GetChild(i)->Draw(r, scale);
    }
  }
};

class ListContentSheet : public SheetHarness {
 protected:
  ListContentSheet() { sheetHasTopLayer = true; }

  void SetUp() override {
    SheetHarness::SetUp();
    InstallTextEditing();
    ReRegisterSharedControls();
    InstallGuiContent();
  }

  // A check list as a node carries it: title, panel colour, three items,
  // one checked, one with a description, one with a link.
  RGUIDetailListWithBar* NewContent() {
    auto* list = new RGUIDetailListWithBar(0, 0, 0, 0, nullptr, u"", u"Packing", nullptr,
                                           nullptr, u"Icons/Simple/64x64/ThinPlus",
                                           u"Icons/Simple/64x64/3DotVertical", false, true);
    list->GetList()->SetShowImages(false);
    list->SetTitleColor(kTitle);
    list->SetPanelColor(kPanel);
    const char16_t* titles[] = {u"Tent", u"Rope", u"Stove"};
    for (int i = 0; i < 3; ++i) {
      RDetailListItemInfo info;
      info.sTitle = titles[i];
      if (i == 2) info.sLink = u"https://gear.org";
      RGUIDetailListItem* item = list->AddItem(info);
      if (!item) continue;
      if (i == 1) item->SetInfoText(0, u"12 m");
      if (i == 0) item->SetChecked(true);
    }
    return list;
  }
};

TEST_F(ListContentSheet, ANodeSizedListWithItsAppBar) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    // Inside a node's content holder, as the map shows it; the second
    // list has bShowToolBar off, which still shows its bar.
    RGUIDetailListWithBar* lists[2] = {};
    for (int i = 0; i < 2; ++i) {
      auto* holder = new Holder();
      holder->SetPosition(100 + 400 * i, 100);
      holder->SetSize(280, 260);
      root->AddChild(holder);
      lists[i] = NewContent();
      lists[i]->bShowToolBar = i == 0;
      lists[i]->SetSize(280, 260);
      holder->AddChild(lists[i]);
    }
    Settle(30);
    const Picture sheet = DrawSheet({}, 8);
    Save(sheet, "list_content_" + name);

    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      const float x = 400.0f * i;
      // The bar: 40 units of the panel colour across the top, the white
      // title on it; the list below it shows none of the panel colour.
      const float bar = lists[i]->fToolBarHeight;
      EXPECT_EQ(lists[i]->GetAppBar()->iHeight, bar);
      EXPECT_GT(CountNear(sheet, {105, 110 + x, 100 + bar - 5, 370 + x}, kPanel, 20), 260 * 20);
      EXPECT_GT(CountNear(sheet, {100, 100 + x, 100 + bar, 380 + x}, kTitle, 50), 30);
      EXPECT_LT(CountNear(sheet, {100 + bar + 10, 110 + x, 350, 370 + x}, kPanel, 20), 200);
    }
    // Nothing between and beside the controls.
    EXPECT_EQ(CountNear(sheet, {100, 400, 360, 480}, SkinBackground(), 4), 260 * 80);
    EXPECT_EQ(CountNear(sheet, {100, 900, 360, 1000}, SkinBackground(), 4), 260 * 100);
  }
}

TEST_F(ListContentSheet, TheListEditorWithTheNewItemDialog) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    RGUIDetailListWithBar* content = NewContent();
    content->SetSize(280, 260);
    content->SetHidden(true);
    root->AddChild(content);
    auto* editor = new RGUIListEditor(true);
    root->AddChild(editor);
    editor->OpenForList(content, 4030, 4031, root);
    Settle(30);
    Save(DrawSheet({}, 12), "list_editor_open_" + name);
    editor->OnCommand(RGUIListEditor::kNewItem, nullptr, nullptr, nullptr);
    Settle(30);
    RGUIInputDialog* dialog = editor->GetInputDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsOpen());
    const Picture sheet = DrawSheet({}, 12);
    Save(sheet, "list_editor_new_item_" + name);

    // The editor covers the window; its work list starts 25 units in
    // (scaled), with the strip in the panel colour at its top.
    EXPECT_EQ(editor->iWidth, float(sheetWidth));
    EXPECT_EQ(editor->iHeight, float(sheetHeight));
    RGUIDetailListWithBar* work = editor->GetWorkList();
    EXPECT_EQ(work->GetPanelColor(), kPanel);
    EXPECT_EQ(work->GetTitle(), u"Packing");
    // Around the work list only the dimmed backdrop is seen.
    const RRectF edge{0, 0, work->iRelativeY - 2, float(sheetWidth)};
    const int edgeArea = int(edge.bottom) * sheetWidth;
    EXPECT_EQ(CountNear(sheet, edge, SkinBackground(), 4), 0);
    EXPECT_GT(CountNear(sheet, edge, {20, 20, 20, 255}, 60), edgeArea / 2);
    // The dialog's buttons stand over the editor.
    EXPECT_TRUE(dialog->GetOkButton()->bVisible);
    EXPECT_TRUE(dialog->GetSecondButton()->bVisible);
    dialog->Reset();
    editor->OnCommand(RGUIListEditor::kCancel, nullptr, nullptr, nullptr);
    Settle(5);
  }
}

}  // namespace
