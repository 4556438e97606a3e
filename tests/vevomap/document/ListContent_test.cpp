// A node's list content: a list edit made in the list editor and recorded
// by the opener as one step, undone and redone as a whole; the older flat
// "MainMenuList" element read into a list with its bar; a list content
// written and read back unchanged.
#include <memory>
#include <string>
#include <vector>

#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIDetailListWithBar.h"
#include "gui/content/RGUIListEditor.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RTextSetup.h"
#include "tests/vevomap/document/MapTestSupport.h"

namespace {

// Ids handed to the list editor for its two outcomes. The receiver's message carries one of them,
// so a test can tell a confirmed edit from a cancelled one.
constexpr int kDone = 4030;
constexpr int kCancelled = 4031;

// What a list shows: per item its title, link, first info text and check.
std::vector<std::u16string> Describe(const RGUIDetailList* list) {
  std::vector<std::u16string> rows;
  for (int i = 0; i < list->GetItemCount(); ++i) {
    const RGUIDetailListItem* item = list->GetItem(i);
    const auto& info = item->GetInfoTexts();
    rows.push_back(item->GetTitle() + u"|" + item->GetLink() + u"|" +
                   (info.empty() ? u"" : info[0].sText) + u"|" +
                   (item->IsChecked() ? u"x" : u"-"));
  }
  return rows;
}

// A live copy of a list, as the opener keeps one.
RGUIDetailList* CopyOf(const RGUIDetailList* list) {
  auto* copy = new RGUIDetailList(true);
  copy->CopyProperties(*list);
  copy->CopyItemsFrom(*list);
  return copy;
}

// Each test starts with an empty top-level node and an enabled editor. Tests build lists with
// NewList and hang them into the node with AddContent.
class ListContentTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    InstallTextEditing();
    ReRegisterSharedControls();
    InstallGuiContent();
    node = AddTop();
    node->SetSize(400, 300);
    editor->Enable();
  }
  void TearDown() override {
    // The map's content goes first, then whatever is left on the top layer, such as a list editor
    // a test opened; the base fixture is torn down last.
    editor->Clear();
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    MapTest::TearDown();
  }
  // Without DPI scaling, as node content sizes itself on the map's scale.
  RGUIDetailListWithBar* NewList() {
    auto* list = new RGUIDetailListWithBar(0, 0, 0, 0, nullptr, u"", u"Packing", nullptr,
                                           nullptr, u"", u"", false, false);
    list->SetSize(260, 200);
    for (const char16_t* title : {u"Tent", u"Rope"}) {
      RDetailListItemInfo info;
      info.sTitle = title;
      info.sLink = u"https://gear.org";
      list->AddItem(info);
    }
    return list;
  }
  // The content in a wrapper inside the node, laid out with it.
  RGUIVevoMapNodeChild* AddContent(RGUIControl* content, RGUIVevoMapNode* into) {
    auto* child = new RGUIVevoMapNodeChild(content, editor, true);
    child->parentRelationship = 1;
    child->SetSize(260, 200);
    into->AddChild(child);
    child->SetEditor(editor);
    // Layout comes last, when the wrapper has its size, its parent and its editor.
    into->LayoutContent(false, false);
    return child;
  }
  RGUIVevoMapNode* node = nullptr;
};

TEST_F(ListContentTest, AnEditorEditRecordedByTheOpenerUndoesAndRedoesTheWholeList) {
  RGUIDetailListWithBar* content = NewList();
  RGUIVevoMapNodeChild* child = AddContent(content, node);
  RGUIDetailList* list = content->GetList();
  ASSERT_EQ(list->GetItemCount(), 2);
  // The check on Rope makes the rows differ in more than their titles: it has to survive the edit,
  // the undo and the redo.
  list->GetItem(1)->SetChecked(true);
  const std::vector<std::u16string> before = Describe(list);

  // The opener keeps a copy, then the user adds an item and deletes the
  // first in the editor and confirms.
  RGUIDetailList* kept = CopyOf(list);
  auto* listEditor = new RGUIListEditor(true);
  root->AddChild(listEditor);
  listEditor->OpenForList(content, kDone, kCancelled, receiver);
  // This command brings up the input dialog for the new item. Box 0 becomes the item's title and
  // box 1 its info text, which gives the row "Stove||gas|-".
  listEditor->OnCommand(RGUIListEditor::kNewItem, nullptr, nullptr, nullptr);
  RGUIInputDialog* dialog = listEditor->GetInputDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->GetEditBox(0)->SetText(u"Stove");
  dialog->GetEditBox(1)->SetText(u"gas");
  dialog->OnCommand(RGUIInputDialog::kOkId, dialog->GetOkButton(), nullptr, nullptr);
  RGUIDetailList* work = listEditor->GetWorkList()->GetList();
  ASSERT_EQ(work->GetItemCount(), 3);
  // Item 0 is Tent, so of the three items Rope and Stove remain.
  listEditor->OnCommand(RGUIListEditor::kDeleteItem, work->GetItem(0), nullptr, nullptr);
  listEditor->OnCommand(RGUIListEditor::kOk, listEditor->GetOkButton(), nullptr, nullptr);
  // The editor's answer travels as a queued message; it must be delivered before the receiver is
  // checked.
  RInput::DeliverQueuedMessages();
  ASSERT_EQ(receiver->received.size(), 1u);
  ASSERT_EQ(receiver->received[0].id, kDone);
  const std::vector<std::u16string> after = Describe(list);
  // Rope moves up to first place with its check kept, and the new item stands at the end without a
  // link.
  ASSERT_EQ(after, (std::vector<std::u16string>{u"Rope|https://gear.org||x", u"Stove||gas|-"}));
  // The step holds two full copies, the list before the edit and the list after it, so the
  // addition and the deletion count as one change.
  editor->AddChanged(child, 7022, kept, CopyOf(list), false);
  ASSERT_EQ(editor->GetCount(), 1);

  ASSERT_TRUE(editor->Undo());
  // The rows are read through the pointer taken before the edit, so undo has to restore that same
  // list object and not put another in its place.
  EXPECT_EQ(Describe(list), before);
  ASSERT_TRUE(editor->Redo());
  EXPECT_EQ(Describe(list), after);
  // A second undo shows that the recorded copies can still be applied after one full round.
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(Describe(list), before);
}

// In the flat form one element carries both the bar's title and colors and the list's own flags.
// Reading has to split them between the bar control and the list inside it.
TEST_F(ListContentTest, TheOlderFlatListIsReadIntoAListWithItsBar) {
  RXMLDocument doc;
  ASSERT_TRUE(doc.Parse(
      u"<VevoMapNodeChild ctControlType=\"29\" iWidth=\"260\" iHeight=\"200\">"
      u"<MainMenuList ctControlType=\"76\" sTitle=\"Packing\" cTitleColor=\"250,250,250,255\""
      u" cTopPanelColor=\"30,90,160,255\" bRoundCorners=\"0\" bShowCheckBoxes=\"1\""
      u" cListBackColor=\"240,240,240,255\" layoutType=\"0\">"
      u"<ListItems><DetailListItem ctControlType=\"26\" sTitle=\"Tent\" bShowTitle=\"1\""
      u" sLink=\"https://gear.org\"/></ListItems>"
      u"</MainMenuList></VevoMapNodeChild>"));
  // The wrapper starts without content; LoadXml creates the control from the child element.
  auto* child = new RGUIVevoMapNodeChild(nullptr, editor, true);
  node->AddChild(child);
  ASSERT_TRUE(child->LoadXml(&doc.GetRoot()));
  auto* content = dynamic_cast<RGUIDetailListWithBar*>(child->GetContent());
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->GetTitle(), u"Packing");
  EXPECT_EQ(content->GetTitleColor(), RColorRGBA(250, 250, 250, 255));
  EXPECT_EQ(content->GetPanelColor(), RColorRGBA(30, 90, 160, 255));
  // The two flags are stored with opposite values, 0 and 1, so reading both alike would fail one
  // of the checks.
  EXPECT_FALSE(content->GetList()->bRoundCorners);
  EXPECT_TRUE(content->GetList()->bShowCheckBoxes);
  // The stored item has neither info text nor a check attribute, so it reads back with an empty
  // third field and unchecked.
  EXPECT_EQ(Describe(content->GetList()),
            std::vector<std::u16string>{u"Tent|https://gear.org||-"});
  // Written back in the newer form, it reads the same.
  std::unique_ptr<RXMLTag> saved(child->SaveXml());
  ASSERT_NE(saved->FindChild(u"DetailListWithBar"), nullptr);
}

TEST_F(ListContentTest, AListContentIsWrittenAndReadBackUnchanged) {
  RGUIDetailListWithBar* content = NewList();
  content->SetPanelColor(RColorRGBA(30, 90, 160, 255));
  ASSERT_EQ(content->GetList()->GetItemCount(), 2);
  content->GetList()->GetItem(0)->SetChecked(true);
  content->GetList()->GetItem(1)->SetInfoText(0, u"12 m");
  RGUIVevoMapNodeChild* child = AddContent(content, node);
  std::unique_ptr<RXMLTag> saved(child->SaveXml());
  // The text is taken before the tag is read back, so it records exactly what the first save
  // wrote.
  const std::u16string text = saved->ToString(true, true);

  auto* reread = new RGUIVevoMapNodeChild(nullptr, editor, true);
  node->AddChild(reread);
  ASSERT_TRUE(reread->LoadXml(saved.get()));
  auto* loaded = dynamic_cast<RGUIDetailListWithBar*>(reread->GetContent());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetTitle(), u"Packing");
  EXPECT_EQ(loaded->GetPanelColor(), RColorRGBA(30, 90, 160, 255));
  EXPECT_EQ(Describe(loaded->GetList()), Describe(content->GetList()));
  std::unique_ptr<RXMLTag> again(reread->SaveXml());
  // Comparing the whole text also covers attributes that Describe leaves out: one lost in reading
  // would be missing or different in the second save.
  EXPECT_EQ(again->ToString(true, true), text);
}

}  // namespace
