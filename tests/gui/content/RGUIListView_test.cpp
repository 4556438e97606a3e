// The list view: the row limit, selection, where a removal scrolls, only
// the visible rows laid out, a tap that selects and reports its row, the
// long press that drags a row copy and its drop, the bars' scroll report,
// the XML form (no extra row for the background shape) and the factory
// rows of this folder.
#include <memory>
#include <string>

#include "foundation/RXMLTag.h"
#include "gui/content/RGUIListView.h"
#include "gui/content/RGUIView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/widgets/WidgetTestSupport.h"

namespace {

// Each command adds one entry to all three vectors, so the same index in ids, senders and values
// describes one command. A non-null data1 must point at an int, which is copied during the call; a
// null data1 is recorded as -1.
class Recorder : public TestControl {
 public:
  bool OnCommand(int id, RGUIControl* sender, void* data1, void*) override {
    ids.push_back(id);
    senders.push_back(sender);
    values.push_back(data1 ? *static_cast<const int*>(data1) : -1);
    return true;
  }
  std::vector<int> ids;
  std::vector<RGUIControl*> senders;
  std::vector<int> values;
};

class ListViewTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallGuiContent();
    rec = new Recorder();
    root->AddChild(rec);
  }
  // The list gets selectId as its select id and 0 for the two drag ids, with rec as receiver. Its
  // origin at (100, 100) is the base of the screen coordinates the tap tests press.
  RGUIListView* AddList(int selectId, float w = 300, float h = 200) {
    auto* list = new RGUIListView(selectId, 0, 0, rec, true);
    list->SetPosition(100, 100);
    list->SetSize(w, h);
    root->AddChild(list);
    return list;
  }
  // Only the last digit of the index goes into the text, so row 12 is again "Row 2". Texts are
  // unique up to ten rows, which matters to a test that looks a row up by its text.
  void Fill(RGUIListView* list, int n) {
    for (int i = 0; i < n; ++i) list->AddTextItem(u"Row " + std::u16string(1, u'0' + i % 10), 0);
  }
  Recorder* rec = nullptr;
};

TEST_F(ListViewTest, ALimitOfThreeKeepsTwoRowsDroppingTheOldest) {
  RGUIListView* list = AddList(1);
  list->SetMaxLines(3);
  list->AddTextItem(u"a", 0);
  list->AddTextItem(u"b", 0);
  EXPECT_EQ(list->GetItemCount(), 2);
  list->AddTextItem(u"c", 0);
  ASSERT_EQ(list->GetItemCount(), 2);
  // A limit of 3 leaves room for two rows: adding "c" drops "a", and "b" moves up to index 0.
  EXPECT_EQ(std::u16string(list->GetItem(0)->GetText()), u"b");
  list->AddTextItem(u"d", 0);
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(std::u16string(list->GetItem(0)->GetText()), u"c");
  DeleteQueuedControls();
}

TEST_F(ListViewTest, SelectionIgnoresTheCountAndNoneUnhighlights) {
  RGUIListView* list = AddList(1);
  Fill(list, 3);
  list->SelectItem(1);
  EXPECT_EQ(list->GetSelectedIndex(), 1u);
  EXPECT_EQ(std::u16string(list->GetSelectedText()), u"Row 1");
  list->SelectItem(3);  // equal to the count: nothing changes
  EXPECT_EQ(list->GetSelectedIndex(), 1u);
  list->GetItem(1)->SetHighlighted(true);
  list->SelectItem(RGUIListView::kNone);
  EXPECT_EQ(list->GetSelectedItem(), nullptr);
  EXPECT_EQ(list->GetSelectedText(), nullptr);
  list->SelectItemByText(u"Row 2");
  EXPECT_EQ(list->GetSelectedIndex(), 2u);
  // A text that matches no row clears the selection, while an index past the end, as above, leaves
  // the old one in place.
  list->SelectItemByText(u"none such");
  EXPECT_EQ(list->GetSelectedIndex(), RGUIListView::kNone);
}

TEST_F(ListViewTest, ARemovalScrollsToTheTopWithASelectIdAndToTheEndWithout) {
  for (int selectId : {7, 0}) {
    RGUIListView* list = AddList(selectId, 300, 200);
    Fill(list, 20);
    list->Update();
    // With rows 30 high, 20 of them come to about 600 against a list height of 200, so position
    // 200 lies between the two ends. Either expected result therefore needs a real scroll.
    list->GetVBar()->SetPositionImmediate(200);
    EXPECT_TRUE(list->RemoveItem(list->GetItem(3)));
    EXPECT_EQ(list->GetItemCount(), 19);
    auto* bar = list->GetVBar();
    if (selectId != 0) {
      EXPECT_FLOAT_EQ(bar->GetPosition(), 0);
    } else {
      EXPECT_FLOAT_EQ(bar->GetPosition(), bar->GetTotal() - bar->GetPageSize());
    }
    // The stranger was never added to the list. RemoveItem refuses it and does not take it over,
    // so the test deletes it itself.
    auto* stranger = new RGUIStaticText(true);
    EXPECT_FALSE(list->RemoveItem(stranger));
    delete stranger;
  }
  DeleteQueuedControls();
}

TEST_F(ListViewTest, OnlyTheVisibleRowsAreLaidOut) {
  RGUIListView* list = AddList(1, 300, 200);
  Fill(list, 50);
  list->Update();  // the first pass is a full one: every row
  EXPECT_EQ(list->GetLastVisible(), 49);
  list->Invalidate();
  list->Update();
  EXPECT_EQ(list->GetFirstVisible(), 0);
  // 200 high less 5 + 5 margins: rows of 30 from y 5 up to 195.
  EXPECT_EQ(list->GetLastVisible(), 6);
  // Row 1 starts at the top margin of 5 plus one row height of 30.
  EXPECT_FLOAT_EQ(list->GetItem(1)->iRelativeY, 35);
  list->GetVBar()->SetPositionImmediate(300);
  list->Invalidate();
  list->Update();
  // Scrolled by 300, row 9 spans y -25 to 5. Its bottom edge just touches the top margin, and that
  // still counts as visible; row 10 is the first one shown whole, starting at y 5.
  EXPECT_EQ(list->GetFirstVisible(), 9);
  EXPECT_NEAR(list->GetItem(10)->iRelativeY, 10 * 30 - 300 + 5, 0.01f);
}

TEST_F(ListViewTest, ATapSelectsAndReportsTheRow) {
  RGUIListView* list = AddList(33, 300, 200);
  Fill(list, 4);
  list->Update();
  // Row 2 occupies y 60..90 of the list (plus its 5-unit margin).
  Press(200, 100 + 5 + 75);
  // Below the margin the point is 75 units down, and 75 / 30 falls in row 2. The release is at the
  // same point as the press, which makes it a tap and not a drag.
  Release(200, 100 + 5 + 75);
  ASSERT_EQ(rec->ids, std::vector<int>{33});
  // The sender is the row itself, not the list, so a receiver learns from it which row was tapped.
  EXPECT_EQ(rec->senders[0], list->GetItem(2));
  EXPECT_EQ(list->GetSelectedIndex(), 2u);
  // Not selectable: nothing is reported.
  list->SetSelectable(false);
  // This point is in row 0, not the row already selected, so a report would show up as a second
  // entry.
  Press(200, 100 + 5 + 15);
  Release(200, 100 + 5 + 15);
  EXPECT_EQ(rec->ids.size(), 1u);
}

TEST_F(ListViewTest, ALongPressDragsACopyAndTheDropNamesTheRowUnderIt) {
  // The three ids are select, drag start and drop. With a select id of 0, only 50 and 60 can reach
  // the recorder.
  auto* list = new RGUIListView(0, 50, 60, rec, true);
  list->SetPosition(100, 100);
  list->SetSize(300, 200);
  root->AddChild(list);
  Fill(list, 4);
  list->Update();
  Press(200, 100 + 5 + 15);
  RRectF screen = ::GetScreenRect();
  RRectF parentRect = screen;
  // The long press is called directly at the point of the press, y 120, instead of waiting for
  // time to pass. That point is 15 units into the rows, hence row 0 in the report below.
  ASSERT_TRUE(list->OnLongPress(parentRect, 1.0f, 200, 120));
  ASSERT_EQ(rec->ids, std::vector<int>{50});
  EXPECT_EQ(rec->values[0], 0);
  ASSERT_NE(list->GetDragCopy(), nullptr);
  // The drop point is 80 units into the rows, and 80 / 30 gives row 2. The drop reports that index
  // along with the row as sender, and the copy is gone after the release.
  Move(200, 100 + 5 + 80);
  Release(200, 100 + 5 + 80);
  EXPECT_EQ(list->GetDragCopy(), nullptr);
  ASSERT_EQ(rec->ids, (std::vector<int>{50, 60}));
  EXPECT_EQ(rec->values[1], 2);
  EXPECT_EQ(rec->senders[1], list->GetItem(2));
}

TEST_F(ListViewTest, TheBarsScrollReportGoesToTheReceiverAtOnce) {
  // This shorter constructor takes the scroll report id, 77, as its second argument.
  auto* list = new RGUIListView(1, 77, rec, true);
  root->AddChild(list);
  // The bar's command is handed to the list directly. No queued messages are delivered before the
  // check, so the report has to be made within this call.
  EXPECT_TRUE(list->OnCommand(RGUIListView::kVBarId, list->GetVBar(), nullptr, nullptr));
  ASSERT_EQ(rec->ids, std::vector<int>{77});
  EXPECT_EQ(rec->senders[0], list);
  // An id that is not the bar's is left unhandled, which the false return tells the caller.
  EXPECT_FALSE(list->OnCommand(5, nullptr, nullptr, nullptr));
}

TEST_F(ListViewTest, XmlRoundTripHasTheSameRowsAndNoRowForTheShape) {
  RGUIListView* list = AddList(1);
  Fill(list, 3);
  list->bShowDividers = true;
  list->SetItemMargins(1, 2, 3, 4);
  list->SetStyle(5, RColorRGBA(9, 9, 9, 255), RColorRGBA(9, 9, 9, 255), RColorRGBA(0, 0, 0, 200),
                 RColorRGBA(255, 255, 255, 255), true, 4, 0, 0, 10, 0);
  std::unique_ptr<RXMLTag> tag(list->SaveXml());
  EXPECT_EQ(tag->GetName(), u"ListView");
  EXPECT_EQ(*tag->GetAttribute(u"bShowDividers"), u"1");
  EXPECT_EQ(tag->GetAttribute(u"bShowHighlight"), nullptr);  // false is not written
  EXPECT_EQ(*tag->GetAttribute(u"uMaxLines"), u"-1");
  // The shape is saved as a sibling of the row elements, so loading has to tell it apart from them
  // or the list would come back with four rows.
  EXPECT_EQ(tag->GetLastChild()->GetName(), u"pBackShape");

  auto* loaded = AddList(1);
  ASSERT_TRUE(loaded->LoadXml(tag.get()));
  ASSERT_EQ(loaded->GetItemCount(), 3);
  EXPECT_EQ(std::u16string(loaded->GetItem(2)->GetText()), u"Row 2");
  EXPECT_TRUE(loaded->bShowDividers);
  EXPECT_EQ(loaded->GetItemMargins(), (RRectF{1, 2, 3, 4}));
  EXPECT_EQ(loaded->GetMaxLines(), RGUIListView::kNone);
  EXPECT_EQ(loaded->pBackShape->type, 5);
  EXPECT_EQ(loaded->pBackShape->cBackColor, RColorRGBA(9, 9, 9, 255));

  // An element without a limit has none (0 would drop every row it adds).
  tag->DeleteChild(tag->FindChild(u"pBackShape"));
  RXMLTag limitless(u"ListView");
  limitless.SetAttributeInt(u"ctControlType", 16);
  for (uint32_t i = 0; i < tag->GetChildCount(); ++i) {
    // The rows are copied because tag still owns its children; limitless gets elements of its own.
    limitless.AddChild(new RXMLTag(*tag->GetChildAt(i)));
  }
  auto* fresh = AddList(1);
  ASSERT_TRUE(fresh->LoadXml(&limitless));
  EXPECT_EQ(fresh->GetItemCount(), 3);
  EXPECT_EQ(fresh->GetMaxLines(), RGUIListView::kNone);
}

TEST_F(ListViewTest, SizesADamagedFileGivesAsNoNumbersLeaveAUsableList) {
  RXMLTag tag(u"ListView");
  tag.SetAttributeInt(u"ctControlType", 16);
  tag.SetAttribute(u"iItemContentHeight", u"nan");
  tag.SetAttribute(u"iTextHeight", u"-1e30");
  tag.SetAttribute(u"rcItemMargins", u"inf,0,nan,0");
  // Index 99 is past the three rows below, so the list must load with no selection.
  tag.SetAttribute(u"uSelectedIndex", u"99");
  tag.SetAttribute(u"bSelectable", u"1");
  for (int i = 0; i < 3; ++i) tag.AddNewChild(u"StaticText")->SetAttributeInt(u"ctControlType", 1);
  RGUIListView* list = AddList(9);
  ASSERT_TRUE(list->LoadXml(&tag));
  EXPECT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(list->GetSelectedItem(), nullptr);
  // The first Update is the full pass, the one after Invalidate is the pass limited to visible
  // rows. Both have to get through with the unusable sizes.
  list->Update();
  list->Invalidate();
  list->Update();
  Press(200, 150);
  Release(200, 150);
  // Which row, if any, lies under the point depends on the sizes the list falls back to, so zero
  // or one report is accepted.
  EXPECT_LE(rec->ids.size(), 1u);
}

TEST_F(ListViewTest, ThisFolderRegistersTheViewAndTheListView) {
  const struct {
    int type;
    const char16_t* element;
  } rows[] = {{0, u"View"}, {16, u"ListView"}};
  for (const auto& r : rows) {
    std::unique_ptr<RGUIControl> made(CreateControlByType(r.type, true));
    ASSERT_NE(made, nullptr) << r.type;
    EXPECT_EQ(made->ctControlType, r.type);
    EXPECT_EQ(std::u16string(ControlTypeNames::Find(r.type)), r.element);
    // The number, the name table and the saved element have to agree for a type, so the saved name
    // is checked against the same string as the table.
    std::unique_ptr<RXMLTag> tag(made->SaveXml());
    EXPECT_EQ(tag->GetName(), r.element);
  }
}

}  // namespace
