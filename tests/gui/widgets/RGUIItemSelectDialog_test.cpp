// The item-select dialog driven as a user drives it: clicks on shape items
// and buttons through the input ring, Escape, a target that records what it
// gets (id, index, selection) and answers as the test says; the three
// modes, the message for an empty selection, the grid's cell sizes and the
// flowing rows of extra choices.
#include "gui/widgets/RGUIItemSelectDialog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RGuiHooks.h"
#include "gui/widgets/WidgetTestSupport.h"

namespace {

std::vector<std::u16string> g_actionBar;

struct Received {
  int id = 0;
  int index = -999;
  std::map<int, bool> selection;
  bool operator==(const Received&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Received& r) {
  out << "{" << r.id << ", " << r.index << ", [";
  for (const auto& [i, s] : r.selection) out << i << ":" << s << " ";
  return out << "]}";
}

class Target : public TestControl {
 public:
  bool OnCommand(int id, RGUIControl*, void* data1, void* data2) override {
    Received r;
    r.id = id;
    if (data1) r.index = *static_cast<const int*>(data1);
    if (data2) r.selection = *static_cast<const std::map<int, bool>*>(data2);
    received.push_back(r);
    return answer;
  }
  bool answer = true;
  std::vector<Received> received;
};

constexpr int kOk = 5;
constexpr int kCancel = 6;
constexpr uint32_t kEscape = 9999;

RGUIShape Square() {
  RGUIShape shape;
  shape.SetType(RGUIShape::kRoundRect);
  shape.SetBackColor(RColorRGBA(200, 100, 50, 255));
  return shape;
}

class ItemSelectTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    RGuiHooks::Table hooks;
    hooks.showActionBarMessage = [](const std::u16string& text, int) {
      g_actionBar.push_back(text);
    };
    RGuiHooks::Install(hooks);
    g_actionBar.clear();
    target = new Target();
    root->AddChild(target);
    dialog = new RGUIItemSelectDialog(true);
    root->AddChild(dialog);
  }
  void TearDown() override {
    RGuiHooks::Reset();
    InstallGuiCoreHooks();
    WidgetTest::TearDown();
  }
  void Frames(int n = 2) {
    for (int i = 0; i < n; ++i) {
      AdvanceClock(16);
      dialog->Tick();
    }
  }
  // count shape items with values 0, 7, 0, 9, ... (odd items have 7 + i).
  void Fill(int count, bool captions = false) {
    dialog->ClearItems();
    for (int i = 0; i < count; ++i) {
      dialog->AddShapeItem(Square(), captions ? u"Shape" : u"", -1, i % 2 ? 7 + i : 0, false);
    }
  }
  void OpenMode(bool multi, bool confirm, int columns = 4) {
    dialog->Open(columns, multi, kOk, kCancel, target, confirm);
    Frames();
  }
  // A press and release in the middle of a control, then the posted
  // commands.
  void Click(RGUIControl* control) {
    const RRectF r = control->GetScreenRect(true, false);
    const float x = (r.left + r.right) / 2;
    const float y = (r.top + r.bottom) / 2;
    Press(x, y);
    Release(x, y);
    RInput::DeliverQueuedMessages();
    Frames(1);
  }
  void Escape() {
    RInputEvent e;
    e.uMessage = kEscape;
    ASSERT_TRUE(RInput::PushInputEvent(e));
    RInput::DispatchPending(&app);
  }

  Target* target = nullptr;
  RGUIItemSelectDialog* dialog = nullptr;
};

TEST_F(ItemSelectTest, DirectModeSendsTheItemsOwnIdElseOkAndClosesOnTrue) {
  Fill(4);
  OpenMode(false, false);
  // Only a full-width Cancel: 400 wide, margins 10.
  EXPECT_FLOAT_EQ(dialog->GetCancelButton()->iWidth, 380);
  EXPECT_FLOAT_EQ(dialog->GetOkButton()->iWidth, 0);
  EXPECT_FLOAT_EQ(dialog->GetCancelButton()->iRelativeY, 600 - 70);

  struct Case {
    int item;
    bool answer;
    int expectedId;
    bool open;
  };
  const Case cases[] = {
      {1, false, 8, true},   // its own id, refused: stays open
      {1, true, 8, false},   // its own id
      {2, true, kOk, false},  // no id of its own: the OK id
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    if (!dialog->IsOpen()) OpenMode(false, false);
    target->received.clear();
    target->answer = c.answer;
    Click(dialog->GetShapeItem(c.item));
    ASSERT_EQ(target->received.size(), 1u);
    EXPECT_EQ(target->received[0].id, c.expectedId);
    EXPECT_EQ(target->received[0].index, c.item);
    EXPECT_TRUE(target->received[0].selection.at(c.item));
    EXPECT_EQ(dialog->IsOpen(), c.open);
    // The highlight is not touched in direct mode.
    EXPECT_FALSE(dialog->GetShapeItem(c.item)->bHighlighted);
  }
  // Closed and hidden; a click reaches nothing.
  EXPECT_FALSE(dialog->bVisible);
  target->received.clear();
  Press(200, 300);
  EXPECT_TRUE(target->received.empty());
}

TEST_F(ItemSelectTest, ConfirmModeKeepsOneSelectionAndAsksForOne) {
  Fill(4);
  OpenMode(false, true);
  EXPECT_FLOAT_EQ(dialog->GetOkButton()->iWidth, (400 - 30) / 2.0f);
  Click(dialog->GetShapeItem(0));
  Click(dialog->GetShapeItem(1));
  EXPECT_FALSE(dialog->GetSelection().at(0));
  EXPECT_FALSE(dialog->GetShapeItem(0)->bHighlighted);
  EXPECT_TRUE(dialog->GetSelection().at(1));
  EXPECT_TRUE(dialog->GetShapeItem(1)->bHighlighted);
  EXPECT_TRUE(target->received.empty());  // nothing is sent before OK
  Click(dialog->GetShapeItem(1));          // deselects it
  EXPECT_FALSE(dialog->GetSelection().at(1));

  Click(dialog->GetOkButton());
  EXPECT_EQ(g_actionBar, std::vector<std::u16string>{u"You must select something"});
  EXPECT_TRUE(target->received.empty());
  EXPECT_TRUE(dialog->IsOpen());

  Click(dialog->GetShapeItem(2));
  Click(dialog->GetOkButton());
  ASSERT_EQ(target->received.size(), 1u);
  EXPECT_EQ(target->received[0], (Received{kOk, 2, {{0, false}, {1, false}, {2, true}, {3, false}}}));
  EXPECT_FALSE(dialog->IsOpen());
}

TEST_F(ItemSelectTest, MultipleModeReportsTheLowestIndexAndTheWholeSelection) {
  Fill(5);
  dialog->GetTitle()->SetText(u"Shapes");
  OpenMode(true, false);
  target->answer = false;
  Click(dialog->GetShapeItem(3));
  Click(dialog->GetShapeItem(1));
  Click(dialog->GetShapeItem(4));
  Click(dialog->GetShapeItem(4));  // off again
  Click(dialog->GetOkButton());
  ASSERT_EQ(target->received.size(), 1u);
  EXPECT_EQ(target->received[0],
            (Received{kOk, 1, {{0, false}, {1, true}, {2, false}, {3, true}, {4, false}}}));
  EXPECT_TRUE(dialog->IsOpen());  // refused: open with its selection
  EXPECT_TRUE(dialog->GetShapeItem(3)->bHighlighted);
  // The title takes its row: the grid starts below it.
  EXPECT_FLOAT_EQ(dialog->GetShapePanel()->iRelativeY, 50);
}

TEST_F(ItemSelectTest, CancelEscapeAndADeadTarget) {
  Fill(2);
  struct Case {
    const char* name;
    bool escape;
    bool answer;
    bool open;
  };
  const Case cases[] = {{"button, true", false, true, false},
                        {"button, false", false, false, true},
                        {"escape, true", true, true, false},
                        {"escape, false", true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenMode(false, true);
    target->received.clear();
    target->answer = c.answer;
    if (c.escape) {
      Escape();
    } else {
      Click(dialog->GetCancelButton());
    }
    ASSERT_EQ(target->received.size(), 1u);
    EXPECT_EQ(target->received[0].id, kCancel);
    EXPECT_EQ(target->received[0].index, -999);  // no payload
    EXPECT_EQ(dialog->IsOpen(), c.open);
  }
  // A target gone since the opening gets nothing; the dialog closes as if
  // no id were set.
  OpenMode(false, false);
  target->DeleteLater();
  DeleteQueuedControls();
  Click(dialog->GetShapeItem(0));
  EXPECT_FALSE(dialog->IsOpen());
  OpenMode(false, true);
  Escape();
  EXPECT_FALSE(dialog->IsOpen());
  target = nullptr;
}

TEST_F(ItemSelectTest, GridCellsByColumnsAndCaptions) {
  struct Case {
    int columns;
    bool captions;
    float aspect;
    float width;
    float height;
  };
  const Case cases[] = {
      {0, false, 1, 400, 400},  {-3, false, 1, 400, 400}, {4, false, 1, 100, 100},
      {4, true, 1, 100, 140},   {4, false, 2, 100, 50},   {4, false, 0, 100, 100},
      {3, true, 0.5f, 400 / 3.0f, 800 / 3.0f + 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.columns << " " << c.captions << " " << c.aspect);
    Fill(6, c.captions);
    dialog->SetAspectRatio(c.aspect);
    OpenMode(false, false, c.columns);
    EXPECT_EQ(dialog->GetColumns(), std::max(1, c.columns));
    const int columns = dialog->GetColumns();
    for (int k = 0; k < 6; ++k) {
      RGUIButton* item = dialog->GetShapeItem(k);
      EXPECT_FLOAT_EQ(item->iWidth, c.width);
      EXPECT_FLOAT_EQ(item->iHeight, c.height);
      EXPECT_FLOAT_EQ(item->iRelativeX, float(k % columns) * c.width);
      EXPECT_FLOAT_EQ(item->iRelativeY, float(k / columns) * c.height);
      EXPECT_FALSE(item->bHighlightOnMouseOverOrPress);
    }
    dialog->Hide();
  }
  // ClearItems empties the grid and the maps and puts the ratio back.
  dialog->SetAspectRatio(3);
  dialog->ClearItems();
  EXPECT_EQ(dialog->GetShapeItemCount(), 0);
  EXPECT_TRUE(dialog->GetSelection().empty());
  Fill(1);
  OpenMode(false, false, 1);
  EXPECT_FLOAT_EQ(dialog->GetShapeItem(0)->iHeight, 400);
}

TEST_F(ItemSelectTest, ChoiceRowsFlowAndAtMostFourShow) {
  Fill(2);
  const char16_t* long_captions[] = {
      u"Keep theme colours", u"Apply to siblings", u"Remember the choice",
      u"Show the captions", u"Draw node shadows", u"Round the corners"};
  for (const char16_t* caption : long_captions) dialog->AddCheckItem(caption, false, 30);
  OpenMode(false, false);
  const int rows = dialog->GetChoiceRows();
  ASSERT_EQ(rows, 6);  // one a row: each is wider than half the dialog
  EXPECT_FLOAT_EQ(dialog->GetChoice(5)->GetTextHeight(), 30);
  const float m = 10;
  const float rowHeight = 30;
  const float content = 5 * m + 4 * rowHeight + m;  // four rows shown, plus margins
  EXPECT_FLOAT_EQ(dialog->GetChoicePanel()->iHeight, 60 + content);
  EXPECT_FLOAT_EQ(dialog->GetShapePanel()->iHeight, 600 - (60 + content));
  EXPECT_FLOAT_EQ(dialog->GetChoicePanel()->iRelativeY, dialog->GetShapePanel()->iHeight);
  // Rows one below the other.
  EXPECT_FLOAT_EQ(dialog->GetChoice(0)->iRelativeY, m);
  EXPECT_LT(dialog->GetChoice(0)->iRelativeY, dialog->GetChoice(5)->iRelativeY);

  // A short choice and one much wider than the dialog: it starts the next
  // row with a smaller text height.
  dialog->Hide();
  Fill(2);
  dialog->AddCheckItem(u"Bold", true, 30);
  dialog->AddButton(u"Use these settings for every shape of every map from now on", 77, target,
                    30);
  OpenMode(false, false);
  EXPECT_EQ(dialog->GetChoiceRows(), 2);
  RGUIControl* wide = dialog->GetChoice(1);
  EXPECT_LT(wide->GetTextHeight(), 30);
  EXPECT_FLOAT_EQ(wide->iRelativeX, m);
  EXPECT_FLOAT_EQ(wide->iRelativeY, m + rowHeight + m);
  EXPECT_FLOAT_EQ(dialog->GetChoicePanel()->iHeight, 60 + 3 * m + 2 * rowHeight + m);

  // IsItemChecked counts every child; only a checked box answers true.
  EXPECT_TRUE(dialog->IsItemChecked(0));
  EXPECT_FALSE(dialog->IsItemChecked(1));
  EXPECT_FALSE(dialog->IsItemChecked(2));
  EXPECT_FALSE(dialog->IsItemChecked(-1));
}

TEST_F(ItemSelectTest, ChoicesReportThemselvesAndPointerInputStaysInside) {
  Fill(2);
  dialog->AddChoiceItem(u"Snap", false, 41, target, 24);
  dialog->AddCheckItem(u"Quiet", false, 24);
  OpenMode(false, true);
  Click(dialog->GetChoice(0));
  Click(dialog->GetChoice(1));
  ASSERT_EQ(target->received.size(), 1u);  // only the reporting box
  EXPECT_EQ(target->received[0].id, 41);
  EXPECT_TRUE(dialog->IsItemChecked(1));
  // A press on the dimmed area outside goes nowhere, and is consumed.
  auto* behind = new PressRecorder();
  behind->SetSize(800, 600);
  root->AddChild(behind, 0);
  Press(20, 20);
  Release(20, 20);
  EXPECT_EQ(behind->presses, 0);
  EXPECT_TRUE(dialog->IsOpen());
  // Closed, it lets everything through.
  dialog->Hide();
  Press(20, 20);
  EXPECT_EQ(behind->presses, 1);
}

TEST_F(ItemSelectTest, SelectedItemsStartHighlightedAndSizeFollowsTheArea) {
  dialog->ClearItems();
  dialog->AddShapeItem(Square(), u"", 4, 0, true);
  dialog->AddShapeItem(Square(), u"", 4, 0, false);
  OpenMode(true, false);
  EXPECT_TRUE(dialog->GetShapeItem(0)->bHighlighted);
  EXPECT_FLOAT_EQ(dialog->GetShapeItem(0)->GetMargins()->top, 4);
  EXPECT_FLOAT_EQ(dialog->iWidth, 400);
  EXPECT_FLOAT_EQ(dialog->iHeight, 600);
  EXPECT_FLOAT_EQ(dialog->iRelativeX, 200);  // centred in the 800 x 600 owner
  // A smaller owner: the dialog fits it.
  root->SetSize(300, 500);
  dialog->InvalidateAll(false);
  Frames();
  EXPECT_FLOAT_EQ(dialog->iWidth, 300);
  EXPECT_FLOAT_EQ(dialog->iHeight, 500);
  EXPECT_FLOAT_EQ(dialog->iRelativeX, 0);
}

}  // namespace
