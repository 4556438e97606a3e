// Multi-select editing driven as the user drives it: the menu command
// enters the mode, taps and drags go through the input ring, the bar's
// buttons are pressed on screen, the slide-ins answer through posted
// commands, and the map's XML shows what the undo steps left.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "gui/core/RGUIColorManager.h"
#include "gui/core/RScreenScale.h"
#include "MultiSelectTestSupport.h"

namespace {

TEST_F(MultiSelectTest, EnteringClearsEverySelectionAndBuildsTheEightButtonBar) {
  RGUIVevoMapNode* root = Tree(100, 300, 1, 2, 4);
  RGUIVevoMapNode* titled = Titled(u"Titled", nullptr);
  titled->SetPosition(700, 100);
  Settle();
  RGUIVevoMapConnection* line = root->connections.at(0);
  Select(root);
  Item(titled)->SetHighlighted(true);
  editor->pSelectedChild = Item(titled);
  line->SetHighlighted(true);
  editor->pSelectedConnection = line;
  editor->multiSelection.insert(titled);  // left from an earlier round

  // A step before the mode: the start index is taken after it.
  root->SetGrouping({1, 2, 3, 255}, {4, 5, 6, 128}, false, true);
  editor->AddChanged(root, 7043, FakeStyleSlideIn::Capture(root), FakeStyleSlideIn::Capture(root),
                     false);
  const int start = editor->GetCurrentIndex();

  ASSERT_TRUE(Send(3053));
  EXPECT_TRUE(editor->bBulkEditMode);
  EXPECT_EQ(editor->iHistoryStartIndex, start);
  EXPECT_EQ(editor->iMultiSelectChanges, 0);
  EXPECT_TRUE(editor->multiSelection.empty());
  EXPECT_EQ(editor->pSelectedNode, nullptr);
  EXPECT_FALSE(root->bHighlighted);
  EXPECT_FALSE(Item(titled)->bHighlighted);
  EXPECT_FALSE(line->bHighlighted);

  struct Expected {
    const char16_t* icon;
    int command;
  };
  const Expected items[] = {{u"GUI/ContextMenu/Delete", 103},
                            {u"Icons/Simple/64x64/Deselect", 104},
                            {u"Icons/Simple/64x64/Text", 105},
                            {u"Icons/Simple/64x64/Fill", 108},
                            {u"Icons/Simple/64x64/LineStyle", 111},
                            {u"Icons/Simple/64x64/Undo", 117},
                            {u"Icons/Simple/64x64/Undo?FlipH=true", 118},
                            {u"GUI/CheckBoxes/Simple/Checked", 120}};
  RGUIToolBar* bar = editor->pMultiSelectToolBar;
  ASSERT_EQ(bar->GetItemCount(), 8);
  const RColorRGBA ink = RGUIColorManager::GetInstance().GetColor(7);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const RGUIMenuItem* record = bar->GetItemRecord(i);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->sIcon, items[i].icon);
    EXPECT_EQ(record->iCommand, items[i].command);
    EXPECT_TRUE(record->sText.empty());
    EXPECT_EQ(record->target, editor);
    RGUIButton* button = bar->GetButton(i);
    EXPECT_EQ(button->iCommandId, items[i].command);
    EXPECT_EQ(button->iconPosition, 0);
    EXPECT_EQ(button->GetIconColor(), ink);
    EXPECT_TRUE(button->bEnabled);
    EXPECT_TRUE(button->bVisible);
  }
  EXPECT_EQ(bar->GetBackgroundColor(), RGUIColorManager::GetInstance().GetColor(1));

  // It starts with no width and grows, centred, 7 units from the top.
  EXPECT_TRUE(bar->bVisible);
  const float measured = bar->MeasureItemsWidth(kWidth, DpiScaleY(60));
  // Measuring steps its growth once; it is far from its width yet.
  EXPECT_LT(bar->iWidth, measured / 4);
  ASSERT_GT(measured, 100);
  float previous = 0;
  bool grew = false;
  for (int frame = 0; frame < 60; ++frame) {
    Frames(1);
    EXPECT_GE(bar->iWidth, previous);
    if (bar->iWidth > 0 && bar->iWidth < measured) grew = true;
    previous = bar->iWidth;
    EXPECT_NEAR(bar->iRelativeX, (kWidth - bar->iWidth) / 2, 0.5f);
    EXPECT_NEAR(bar->iRelativeY, DpiScaleY(7), 0.01f);
  }
  EXPECT_TRUE(grew) << "the bar jumped to its width";
  EXPECT_NEAR(bar->iWidth, measured, 0.5f);
  EXPECT_NEAR(bar->iHeight, DpiScaleY(50), 0.5f);

  // A second entry leaves the mode as the first set it up.
  Tap(NodeEdge(root));
  ASSERT_TRUE(InSet(root));
  ASSERT_TRUE(Send(3053));
  EXPECT_EQ(editor->iHistoryStartIndex, start);
  EXPECT_TRUE(InSet(root));
  EXPECT_EQ(bar->GetItemCount(), 8);
}

TEST_F(MultiSelectTest, TapsToggleNodesContentItemsAndLines) {
  RGUIVevoMapNode* root = Tree(100, 300, 1, 2, 4);
  RGUIVevoMapNode* plain = Node(700, 450, 120, 60);
  RGUIVevoMapNode* titled = Titled(u"A title to tap", nullptr);
  titled->SetPosition(700, 100);
  Settle();
  RGUIVevoMapConnection* line = root->connections.at(0);
  Enter();

  struct Case {
    const char* name;
    RGUIControl* item;
    RPointF point;
  };
  const Case cases[] = {
      {"node", plain, Centre(plain)},
      {"content item", Item(titled), Centre(Item(titled))},
      {"line", line, LinePoint(line)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool expected : {true, false, true}) {
      Tap(c.point);
      EXPECT_EQ(c.item->bHighlighted, expected);
      EXPECT_EQ(InSet(c.item), expected);
    }
  }
  EXPECT_EQ(editor->multiSelection, (std::set<RGUIControl*>{plain, Item(titled), line}));
  // A line collected in the mode has no path handles; the titled node
  // itself was not collected by the tap on its text.
  EXPECT_FALSE(InSet(titled));
  EXPECT_FALSE(titled->bHighlighted);

  // A drag shorter than half of 15 scaled units is a tap; just above it is
  // a (small) band that collects what it touches without toggling.
  const float tap = DpiScaleY(15) * 0.5f;
  struct Short {
    float length;
    bool toggles;
  };
  for (const Short& s : {Short{tap - 0.5f, true}, Short{tap + 0.5f, false}}) {
    SCOPED_TRACE(s.length);
    const RPointF p = Centre(plain);
    const bool before = InSet(plain);
    const float side = s.length / std::sqrt(2.0f);
    Drag(p, {p.x + side, p.y + side});
    EXPECT_EQ(InSet(plain), s.toggles ? !before : true);
    EXPECT_EQ(plain->bHighlighted, InSet(plain));
  }
  // Outside every item a tap changes nothing.
  const auto kept = editor->multiSelection;
  Tap({1100, 750});
  EXPECT_EQ(editor->multiSelection, kept);
}

TEST_F(MultiSelectTest, RubberBandCollectsWhatItTouchesAndAnEmptyBandNothing) {
  RGUIVevoMapNode* a = Node(100, 400, 100, 50);
  RGUIVevoMapNode* b = Node(260, 420, 100, 50);
  RGUIVevoMapNode* far = Node(900, 600, 100, 50);
  Settle();
  Enter();
  Tap(Centre(far));
  ASSERT_TRUE(InSet(far));

  struct Case {
    const char* name;
    RPointF from, to;
    std::set<RGUIControl*> expected;
  };
  const Case cases[] = {
      {"empty", {500, 150}, {650, 300}, {far}},
      {"two nodes, dragged up and left", {400, 500}, {80, 380}, {far, a, b}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Press(c.from.x, c.from.y);
    EXPECT_TRUE(editor->bRubberBandDrag);
    Move(c.to.x, c.to.y);
    Frames(30);
    // The band spans the press point and the pointer while dragging.
    RGUIButton* band = editor->pRubberBand;
    EXPECT_NEAR(band->GetTargetX(), std::min(c.from.x, c.to.x), 0.5f);
    EXPECT_NEAR(band->GetTargetY(), std::min(c.from.y, c.to.y), 0.5f);
    EXPECT_NEAR(band->GetPreferredWidth(), std::fabs(c.from.x - c.to.x), 0.5f);
    EXPECT_NEAR(band->GetPreferredHeight(), std::fabs(c.from.y - c.to.y), 0.5f);
    Release(c.to.x, c.to.y);
    Frames(30);
    EXPECT_FALSE(editor->bRubberBandDrag);
    EXPECT_NEAR(band->GetPreferredWidth(), 0, 0.5f);
    EXPECT_NEAR(band->GetPreferredHeight(), 0, 0.5f);
    for (RGUIControl* node : {static_cast<RGUIControl*>(a), static_cast<RGUIControl*>(b)})
      EXPECT_EQ(node->bHighlighted, c.expected.count(node) > 0);
    std::set<RGUIControl*> mapItems;
    for (RGUIControl* item : editor->multiSelection)
      if (item->ctControlType == RGUIVevoMapNode::kType) mapItems.insert(item);
    EXPECT_EQ(mapItems, c.expected);
  }

  // A second pointer ends the drag.
  Press(500, 150);
  Push(512, 520, 170, 2);
  EXPECT_FALSE(editor->bRubberBandDrag);
  Release(520, 170);

  // 104, pressed on the bar, takes every mark and empties the set.
  PressBarButton(104);
  EXPECT_TRUE(editor->multiSelection.empty());
  for (RGUIVevoMapNode* node : {a, b, far}) EXPECT_FALSE(node->bHighlighted);
  EXPECT_TRUE(editor->bBulkEditMode);
}

TEST_F(MultiSelectTest, DeselectTakesContentItemsInsideNodesOutToo) {
  RGUIVevoMapNode* titled = Titled(u"Inner text", nullptr);
  titled->SetPosition(500, 300);
  RGUIVevoMapNode* root = Tree(100, 300, 1, 2, 4);
  Settle();
  Enter();
  RGUIVevoMapConnection* line = root->connections.at(0);
  Tap(Centre(Item(titled)));
  Tap(LinePoint(line));
  Tap(NodeEdge(root));
  ASSERT_EQ(editor->multiSelection.size(), 3u);
  PressBarButton(104);
  EXPECT_TRUE(editor->multiSelection.empty());
  EXPECT_FALSE(Item(titled)->bHighlighted);
  EXPECT_FALSE(line->bHighlighted);
  EXPECT_FALSE(root->bHighlighted);
}

TEST_F(MultiSelectTest, UndoInTheModeStopsAtItsStartAndRedoDoesNot) {
  RGUIVevoMapNode* node = Node(200, 200, 100, 50);
  Settle();
  // Two steps before the mode, the second undone (left to redo).
  for (uint8_t red : {10, 20}) {
    auto* before = FakeStyleSlideIn::Capture(node);
    node->SetGrouping({red, 0, 0, 255}, {0, 0, 0, 128}, false, true);
    editor->AddChanged(node, 7043, before, FakeStyleSlideIn::Capture(node), false);
  }
  ASSERT_TRUE(editor->Undo());
  ASSERT_EQ(editor->GetCurrentIndex(), 1);
  Enter();
  ASSERT_EQ(editor->iHistoryStartIndex, 1);

  struct Step {
    int command;
    int index;
  };
  // Redo may go on past the mode's start (into the step left to redo);
  // undo never goes below it.
  const Step steps[] = {{117, 1}, {118, 2}, {118, 2}, {117, 1}, {117, 1}, {117, 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.command);
    PressBarButton(s.command);
    EXPECT_EQ(editor->GetCurrentIndex(), s.index);
  }
  EXPECT_EQ(node->cGroupFrame, RColorRGBA(10, 0, 0, 255));
}

// The slide-in answers, Escape, "Undo", "No" and finishing: leaving asks
// only after counted changes, and "Undo" takes back every step of the mode
// (the counted style changes, deletions too) and no step before it.
struct LeaveCase {
  const char* name;
  int applies;          // style changes the slide-in applied and counted
  bool deleteToo;       // a bulk delete (recorded, never counted)
  bool slideInOpen;     // the slide-in still shown when leaving
  int answer;           // 0: Escape alone; 101 "Undo"; 102 "No"; 120 finish
  bool asks;            // the alert came
  bool leaves;          // the mode ended
  bool mapAsAtEntry;    // every step of the mode undone
  const char* lastCall; // the slide-in's last call; "" none
};

class MultiSelectLeaveTest : public MultiSelectTest,
                             public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(MultiSelectLeaveTest, LeavesAsked) {
  const LeaveCase& c = GetParam();
  RGUIControl* slideIn = AddSlideIn(RVevoMapBulkStyleSlideIn::kNodeStyle);
  FakeStyleSlideIn& fake = fakes[RVevoMapBulkStyleSlideIn::kNodeStyle];
  RGUIVevoMapNode* root = Tree(100, 300, 2, 2, 4);
  RGUIVevoMapNode* other = Node(700, 100, 100, 50);
  Settle();
  // A step before the mode, which nothing in the mode may take back.
  {
    auto* before = FakeStyleSlideIn::Capture(other);
    other->SetGrouping({99, 0, 0, 255}, {0, 0, 0, 128}, false, true);
    editor->AddChanged(other, 7043, before, FakeStyleSlideIn::Capture(other), false);
  }
  Settle();
  const std::string atEntry = Map();
  const int start = editor->GetCurrentIndex();
  Enter();
  Tap(NodeEdge(root));
  Tap(NodeEdge(root->subNodes.at(0)));
  ASSERT_EQ(editor->multiSelection.size(), 2u);

  for (int i = 0; i < c.applies; ++i) {
    PressBarButton(108);
    ASSERT_TRUE(slideIn->bVisible);
    EXPECT_FALSE(editor->pMultiSelectToolBar->bEnabled);
    fake.UserApplies(slideIn, static_cast<uint8_t>(40 + i));
    if (i + 1 < c.applies || !c.slideInOpen) slideIn->SetVisible(false);
    Frames(1);
    EXPECT_TRUE(editor->pMultiSelectToolBar->bEnabled);
  }
  if (c.slideInOpen && c.applies == 0) {
    PressBarButton(108);
    ASSERT_TRUE(slideIn->bVisible);
  }
  EXPECT_EQ(editor->iMultiSelectChanges, c.applies);
  if (c.deleteToo) {
    PressBarButton(104);
    Tap(NodeEdge(other));
    PressBarButton(103);
    EXPECT_FALSE(canvas->HasChild(other));
    EXPECT_EQ(editor->iMultiSelectChanges, c.applies);
  }
  Settle();
  const std::string inMode = Map();

  if (c.answer == 120) {
    PressBarButton(120);
  } else {
    Escape();
    Frames(1);
    EXPECT_EQ(IsAlertShown(), c.asks);
    if (c.answer) {
      EXPECT_TRUE(Send(c.answer));
    }
    Frames(1);
  }
  EXPECT_EQ(editor->bBulkEditMode, !c.leaves);
  EXPECT_FALSE(IsAlertShown());
  if (c.leaves) {
    EXPECT_TRUE(editor->multiSelection.empty());
    EXPECT_FALSE(root->bHighlighted);
    EXPECT_FALSE(editor->pMultiSelectToolBar->bVisible);
  }
  EXPECT_EQ(fake.calls.empty() ? std::string() : fake.calls.back(), c.lastCall);
  Settle();
  if (c.mapAsAtEntry) {
    EXPECT_EQ(FirstDifference(Map(), atEntry), "");
    EXPECT_EQ(editor->GetCurrentIndex(), start);
    // The undone steps are gone: nothing to redo.
    EXPECT_FALSE(editor->CanRedoMore());
    EXPECT_EQ(other->cGroupFrame, RColorRGBA(99, 0, 0, 255));
  } else {
    EXPECT_EQ(FirstDifference(Map(), inMode), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MultiSelectLeaveTest,
    ::testing::Values(
        LeaveCase{"EscapeNothingCountedSlideInOpen", 0, false, true, 0, false, true, false,
                  "revert"},
        LeaveCase{"EscapeAfterADeletionOnly", 0, true, false, 0, false, true, false, ""},
        LeaveCase{"EscapeThenUndo", 2, true, false, 101, true, true, true, "open"},
        LeaveCase{"EscapeThenNo", 2, false, false, 102, true, false, false, "open"},
        LeaveCase{"FinishKeepsAnOpenEdit", 1, false, true, 120, false, true, false, "end"}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

TEST_F(MultiSelectTest, BulkDeleteRemovesNodesLinesAndContentItemsAsOneUndoStep) {
  RGUIVevoMapNode* root = Tree(100, 200, 3, 2, 4);
  RGUIVevoMapNode* titled = Titled(u"Text to delete", nullptr);
  titled->SetPosition(800, 500);
  RGUIVevoMapNode* untouched = Node(800, 100, 100, 50);
  Settle();
  RGUIVevoMapNode* s1 = root->subNodes.at(0);
  RGUIVevoMapNode* s2 = root->subNodes.at(1);
  RGUIVevoMapNode* s3 = root->subNodes.at(2);
  RGUIVevoMapConnection* toS2 = root->connections.at(1);
  RGUIVevoMapConnection* toS3 = root->connections.at(2);
  RGUIVevoMapNodeChild* text = Item(titled);
  ASSERT_NE(text, nullptr);
  const std::string before = Map();
  const int steps = editor->GetCurrentIndex();
  Enter();

  // Nothing collected: the message, nothing deleted.
  PressBarButton(103);
  std::vector<RGUIActionBar*> bars = OpenBars();
  ASSERT_FALSE(bars.empty());
  EXPECT_EQ(BarText(bars.back()), u"No selection found");
  EXPECT_EQ(editor->GetCurrentIndex(), steps);
  CloseAllActionBars();

  // A node, the line to a second node, a third node with its line (the
  // line goes with its node) and a content item inside a node.
  for (RGUIControl* item : std::vector<RGUIControl*>{s1, toS2, s3, toS3})
    item == s1 || item == s3 ? Tap(NodeEdge(static_cast<RGUIVevoMapNode*>(item)))
                             : Tap(LinePoint(static_cast<RGUIVevoMapConnection*>(item)));
  Tap(Centre(text));
  ASSERT_EQ(editor->multiSelection.size(), 5u);
  EXPECT_EQ(RVevoMapMultiSelect::DeleteMultiSelected(editor), 4);
  EXPECT_FALSE(canvas->HasChild(s1));
  EXPECT_FALSE(canvas->HasChild(s3));
  EXPECT_FALSE(canvas->HasChild(toS3));
  EXPECT_EQ(s2->GetParentNode(), nullptr) << "the deleted line's node stands alone";
  EXPECT_EQ(Item(titled), nullptr);
  EXPECT_TRUE(canvas->HasChild(untouched));
  EXPECT_TRUE(editor->multiSelection.empty());
  EXPECT_EQ(editor->iMultiSelectChanges, 0);
  EXPECT_EQ(CheckTree(editor), "");
  Settle();
  const std::string after = Map();

  // One undo step brings everything back; redo takes it all again.
  PressBarButton(117);
  EXPECT_EQ(editor->GetCurrentIndex(), steps);
  Settle();
  EXPECT_EQ(FirstDifference(Map(), before), "");
  EXPECT_EQ(CheckTree(editor), "");
  PressBarButton(118);
  Settle();
  EXPECT_EQ(FirstDifference(Map(), after), "");
}

TEST_F(MultiSelectTest, OpenersNeedAQualifyingItemAndASlideIn) {
  RGUIVevoMapNode* root = Tree(100, 300, 1, 2, 4);
  RGUIVevoMapNode* titled = Titled(u"Some text", nullptr);
  titled->SetPosition(700, 100);
  Settle();
  RGUIVevoMapConnection* line = root->connections.at(0);
  Enter();

  struct Case {
    const char* name;
    int command;
    RVevoMapBulkStyleSlideIn::Kind kind;
    RGUIControl* collected;
    RPointF at;
    bool withSlideIn;
    const char16_t* message;  // null: none
    bool opens;
  };
  const Case cases[] = {
      {"text of a line", 105, RVevoMapBulkStyleSlideIn::kFontFormat, line, LinePoint(line), true,
       u"No selection found: Text", false},
      {"nodes of a line", 108, RVevoMapBulkStyleSlideIn::kNodeStyle, line, LinePoint(line), true,
       u"No selection found: Nodes", false},
      {"lines of a node", 111, RVevoMapBulkStyleSlideIn::kLineStyle, root, NodeEdge(root), true,
       u"No selection found: Lines", false},
      {"text without a slide-in", 105, RVevoMapBulkStyleSlideIn::kFontFormat, Item(titled),
       Centre(Item(titled)), false, nullptr, false},
      {"text of a content item", 105, RVevoMapBulkStyleSlideIn::kFontFormat, Item(titled),
       Centre(Item(titled)), true, nullptr, true},
      {"text of a titled node", 105, RVevoMapBulkStyleSlideIn::kFontFormat, titled,
       NodeEdge(titled), true, nullptr, true},
      {"nodes", 108, RVevoMapBulkStyleSlideIn::kNodeStyle, root, NodeEdge(root), true, nullptr,
       true},
      {"lines", 111, RVevoMapBulkStyleSlideIn::kLineStyle, line, LinePoint(line), true, nullptr,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PressBarButton(104);
    Tap(c.at);
    ASSERT_EQ(editor->multiSelection, std::set<RGUIControl*>{c.collected});
    RGUIControl* slideIn = c.withSlideIn ? AddSlideIn(c.kind) : nullptr;
    CloseAllActionBars();
    PressBarButton(c.command);
    const std::vector<RGUIActionBar*> bars = OpenBars();
    if (c.message) {
      ASSERT_EQ(bars.size(), 1u);
      EXPECT_EQ(BarText(bars.back()), c.message);
    } else {
      EXPECT_TRUE(bars.empty());
    }
    EXPECT_EQ(editor->pMultiSelectToolBar->bEnabled, !c.opens);
    if (c.opens) {
      FakeStyleSlideIn& fake = fakes[c.kind];
      EXPECT_TRUE(slideIn->bVisible);
      EXPECT_EQ(fake.last.editor, editor);
      EXPECT_EQ(fake.last.targets, &editor->multiSelection);
      const int applied[] = {106, 109, 112};
      EXPECT_EQ(fake.last.appliedId, applied[c.kind]);
      EXPECT_EQ(fake.last.cancelledId, applied[c.kind] + 1);
      EXPECT_EQ(fake.last.undoCode, 7055 + c.kind);
      fake.UserCancels(slideIn);
      slideIn->SetVisible(false);
      Frames(1);
      EXPECT_TRUE(editor->pMultiSelectToolBar->bEnabled);
      EXPECT_EQ(editor->iMultiSelectChanges, 0);
    }
    if (slideIn) {
      RVevoMapMultiSelect::SetBulkStyleSlideIn(c.kind, nullptr);
      editor->pFontFormatSlideIn = editor->pNodeStyleSlideIn = editor->pLineStyleSlideIn = nullptr;
      slideIn->DeleteLater();
    }
  }
}

TEST_F(MultiSelectTest, CommandsAreTakenOnlyInTheModeAndInTheirRange) {
  struct Case {
    bool mode;
    int id;
    bool taken;
  };
  const Case cases[] = {{false, 104, false}, {false, 120, false}, {true, 99, false},
                        {true, 121, false},  {true, 114, true},   {true, 119, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    if (c.mode && !editor->bBulkEditMode) Enter();
    EXPECT_EQ(RVevoMapMultiSelect::OnBulkEditCommand(editor, c.id), c.taken);
  }
  EXPECT_TRUE(editor->bBulkEditMode);
}

}  // namespace
