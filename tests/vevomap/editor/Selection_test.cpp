// Selecting and deselecting nodes, content items and lines in an
// interactive editor: the marks, the selection colours, the commands the
// editor hears (caught in its command slot), what closes with a selection,
// removing a grouping as one undo step, showing the editor again, the
// shown state of nodes and lines, and stale pointers in the editor.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../document/MapTestSupport.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/widgets/RGUIButtonSliderCombo.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "gui/widgets/RGUIResizer.h"
#include "gui/widgets/RGUIToolBar.h"
#include "render/RSpritePathAdvance.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RTextSetup.h"
#include "vevomap/document/RVevoMapXml.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"
#include "vevomap/editor/RVevoMapSelection.h"

namespace {

using S = RVevoMapSelection;

// Swaps the base fixture's editor for an interactive one and installs a handler in the editor's
// command slot that appends the id and sender of what it hears to a static list. The tests then
// mark nodes, content items and lines, undo those marks, and compare flags, colours, tool bars and
// heard ids with expected values. A mark on a control and the editor's record of it
// (pSelectedNode, pSelectedChild, pSelectedConnection) are separate state, so tests that need both
// set both by hand. The list outlives a single test, so SetUp empties it, and tests whose
// preparation may send commands empty it again just before the step they check.
struct Heard {
  int id;
  RGUIControl* sender;
};

// The handler in SetUp captures nothing and reaches the list through this function. The stored
// senders are bare pointers that the tests compare by address and do not dereference, so an entry
// may outlive its control.
std::vector<Heard>& HeardCommands() {
  static std::vector<Heard> heard;
  return heard;
}

// Gives the tests an interactive editor and short ways to add content items, find lines, write the
// map out and open the tool bars. Tests set the editor's public fields directly where they need a
// state without the steps that usually lead to it.
class SelectionTest : public MapTest {
 protected:
  // The base runs first because the lines below replace the editor it made and hang the new one
  // under its root.
  void SetUp() override {
    MapTest::SetUp();
    InstallTextEditing();
    // An interactive editor, so that the screen's bars exist.
    editor->DeleteLater();
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    // The old canvas belonged to the editor just queued for deletion, so the pointer has to be
    // fetched again.
    canvas = editor->GetCanvas();
    HeardCommands().clear();
    RVevoMapEditorUi::Table t;
    // The answer true matters as well as the recording: it is what a node's Select hands back when
    // it notifies, which SelectAnswersWhatTheEditorAnswered relies on.
    t.onCommand = [](RGUIVevoMapEditor*, int id, RGUIControl* sender, void*, void*) {
      HeardCommands().push_back({id, sender});
      return true;
    };
    RVevoMapEditorUi::Install(t);
  }
  // The map is cleared while the base fixture is still whole, mirroring SetUp, where the base
  // comes first.
  void TearDown() override {
    editor->Clear();
    MapTest::TearDown();
  }

  // Drops the senders and keeps the order of hearing, so one comparison checks which commands
  // came, how many and in what order.
  std::vector<int> HeardIds() const {
    std::vector<int> ids;
    for (const Heard& h : HeardCommands()) ids.push_back(h.id);
    return ids;
  }

  // A content item wrapping a button, inside (0) or attached to (1) the
  // node.
  RGUIVevoMapNodeChild* AddItem(RGUIVevoMapNode* node, int placement) {
    auto* item = new RGUIVevoMapNodeChild(new RGUIButton(true), editor, true);
    node->AddChild(item);
    item->ApplyParentRelationship(placement);
    return item;
  }

  // A line is reached from its lower end: pass the sub-node, not the parent it hangs from.
  RGUIVevoMapConnection* LineTo(RGUIVevoMapNode* node) { return node->GetParentConnection(); }

  // The map as the editor writes it.
  std::string ContentXml() {
    // Goes through a real file and returns its bytes, so two results compare byte for byte. The
    // write is checked with EXPECT_TRUE because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    const std::string path = TestEnv::MakeTempDir("selection") + "/Content.xml";
    EXPECT_TRUE(WriteMapContent(editor, RStringUtils::ToUTF16(path), nullptr));
    return TestEnv::ReadBytes(path);
  }

  // Opens the node tool bar and the content tool bar as the screen shows
  // them.
  void ShowBars() {
    // Sets the states directly, without selecting anything, so that a test of closing starts with
    // everything open. The bContentToolBarShown flag is separate from the bar's own visibility and
    // has to be set along with it.
    editor->pCornerBar1->SetExpanded(true);
    editor->pCornerBar2->SetExpanded(true);
    editor->pNodeEditButton->SetVisible(true);
    editor->pCollapseButton->SetVisible(true);
    editor->pContentToolBar->SetVisible(true);
    editor->pTextSizeButton->SetVisible(true);
    editor->pTextEditorButton->SetVisible(true);
    editor->bContentToolBarShown = true;
  }
};

// ---- Node selection ----

TEST_F(SelectionTest, SelectionColoursFollowTheStateAndTheTheme) {
  // The rows come in light and dark pairs for unselected, selected and activated. Between the last
  // two only the alpha differs: 200 when selected, 255 when activated.
  struct Case {
    bool dark;
    bool select;
    bool activate;
    RColorRGBA colour;
  };
  const Case cases[] = {
      {false, false, false, {255, 255, 255, 255}}, {true, false, false, {0, 0, 0, 255}},
      {false, true, false, {150, 255, 255, 200}},  {true, true, false, {50, 150, 150, 200}},
      {false, true, true, {150, 255, 255, 255}},   {true, true, true, {50, 150, 150, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dark) + std::to_string(c.select) + std::to_string(c.activate));
    editor->themeStyle.bDarkTheme = c.dark;
    RGUIVevoMapNode* node = AddTop();
    node->AddDropShadow();
    // A colour that no row expects, so a row cannot pass on a value that was never written.
    node->dropShadow->sprite->SetLineColor(RColorRGBA(1, 2, 3, 4));
    // The node is selected in every row, even those that expect the unselected colour. Those rows
    // deselect it again below, so they test the way back and not an untouched node.
    S::SelectNode(node, true, false);
    if (c.activate) RVevoMapNodeAppearance::Activate(node, true);
    if (!c.select) S::SelectNode(node, false, false);
    EXPECT_EQ(node->dropShadow->sprite->cLineColor, c.colour);
    // SelectionColor takes the state as a number: 0 unselected, 1 selected, 2 activated. The row
    // with select true and activate false asks for 1, which in the light theme gives (150, 255,
    // 255, 200).
    EXPECT_EQ(node->dropShadow->sprite->cLineColor, S::SelectionColor(c.select ? (c.activate ? 2 : 1) : 0, c.dark));
    EXPECT_EQ(node->bHighlighted, c.select);
    // Selecting an activated node again keeps its activated colour.
    if (c.activate) {
      S::SelectNode(node, true, false);
      EXPECT_EQ(node->dropShadow->sprite->cLineColor, c.colour);
    }
    editor->DeleteNode(node);
  }
}

TEST_F(SelectionTest, TheEditorHearsOnlyChangesOfTheMark) {
  // Notifying depends on the mark changing, not on the call. In the last case the quiet first step
  // already sets the mark, so the second step changes nothing and is not heard even though it asks
  // to notify.
  struct Step {
    bool select;
    bool notify;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> heard;
  };
  const Case cases[] = {
      {"selected twice", {{true, true}, {true, true}}, {10002}},
      {"deselected unselected", {{false, true}}, {}},
      {"selected then deselected", {{true, true}, {false, true}, {false, true}}, {10002, 4003}},
      {"without notify", {{true, false}, {false, false}}, {}},
      {"quietly selected, then told", {{true, false}, {true, true}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* node = AddTop();
    HeardCommands().clear();
    for (const Step& s : c.steps) node->Select(s.select, s.notify);
    EXPECT_EQ(HeardIds(), c.heard);
    for (const Heard& h : HeardCommands()) EXPECT_EQ(h.sender, node);
    editor->DeleteNode(node);
  }
}

// Three ways through Select: a change that notifies returns the handler's true, a repeat changes
// nothing and returns false, and a quiet change has no answer to pass on and returns false too.
TEST_F(SelectionTest, SelectAnswersWhatTheEditorAnswered) {
  RGUIVevoMapNode* node = AddTop();
  EXPECT_TRUE(node->Select(true, true));
  EXPECT_FALSE(node->Select(true, true));
  EXPECT_FALSE(node->Select(false, false));
}

TEST_F(SelectionTest, DeselectingClearsTheActivatedAndDraggedMarks) {
  RGUIVevoMapNode* node = AddTop();
  node->Select();
  RVevoMapNodeAppearance::Activate(node, true);
  node->bBeingDragged = true;
  // Without this check a failed activation would go unnoticed, since the mark would then be false
  // after Deselect anyway.
  ASSERT_TRUE(node->bActivatedSelection);
  node->Deselect();
  EXPECT_FALSE(node->bHighlighted);
  EXPECT_FALSE(node->bActivatedSelection);
  EXPECT_FALSE(node->bBeingDragged);
}

// Select leaves the editor's record alone. Code that wants DeselectAll to find the node through
// that record must set pSelectedNode itself, as the DeselectAll tests below do.
TEST_F(SelectionTest, SelectingOnlyMarksTheNode) {
  RGUIVevoMapNode* node = AddTop();
  node->Select();
  EXPECT_TRUE(node->bHighlighted);
  EXPECT_EQ(editor->pSelectedNode, nullptr);
}

// ---- Content with its node ----

TEST_F(SelectionTest, ANodeTakesItsInsideContentAlongButNotWhatIsAttached) {
  RGUIVevoMapNode* node = AddTop();
  RGUIVevoMapNodeChild* inside = AddItem(node, 0);
  RGUIVevoMapNodeChild* attached = AddItem(node, 1);
  node->Select();
  S::SelectChild(inside, true, false);
  S::SelectChild(attached, true, false);
  // Activates the wrapped button, so the test can see that deselecting reaches through the item to
  // its content.
  inside->GetContent()->SetActivated(true, nullptr, false, false);
  HeardCommands().clear();
  node->Deselect();
  EXPECT_FALSE(inside->bHighlighted);
  EXPECT_FALSE(inside->GetContent()->bActivated);
  EXPECT_TRUE(attached->bHighlighted);
  // The single command comes from the inside item. Deselect without arguments is quiet about the
  // node itself, so no 4003 is expected beside the 4010.
  ASSERT_EQ(HeardCommands().size(), 1u);
  EXPECT_EQ(HeardCommands()[0].id, 4010);
  EXPECT_EQ(HeardCommands()[0].sender, inside);
}

TEST_F(SelectionTest, ABranchLosesBothKindsOfContentOnlyWhenAsked) {
  for (const bool withContent : {false, true}) {
    SCOPED_TRACE(withContent);
    RGUIVevoMapNode* top = AddTop();
    RGUIVevoMapNode* sub = AddSub(top);
    RGUIVevoMapNode* leaf = AddSub(sub);
    std::vector<RGUIVevoMapNodeChild*> attached;
    std::vector<RGUIVevoMapNodeChild*> inside;
    for (RGUIVevoMapNode* n : {top, sub, leaf}) {
      n->Select();
      inside.push_back(AddItem(n, 0));
      attached.push_back(AddItem(n, 1));
      S::SelectChild(inside.back(), true, false);
      S::SelectChild(attached.back(), true, false);
    }
    HeardCommands().clear();
    // Inside items lose their mark either way, attached ones only when withContent is true. With
    // one of each on three nodes, that makes three 4010 commands for false and six for true.
    S::DeselectSubtree(top, withContent);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(inside[i]->bHighlighted);
      EXPECT_EQ(attached[i]->bHighlighted, !withContent);
    }
    for (RGUIVevoMapNode* n : {top, sub, leaf}) EXPECT_FALSE(n->bHighlighted);
    // Nodes go quietly; each content item says so.
    EXPECT_EQ(HeardIds(), std::vector<int>(withContent ? 6 : 3, 4010));
    editor->DeleteNode(top);
  }
}

TEST_F(SelectionTest, ADeselectedItemPutsTheContentBarAway) {
  RGUIVevoMapNode* node = AddTop();
  RGUIVevoMapNodeChild* item = AddItem(node, 0);
  S::SelectChild(item, true, true);
  EXPECT_EQ(HeardIds(), std::vector<int>{4008});
  ShowBars();
  // DeselectChild takes no notify argument: it sends 4010 by itself, hides the content bar with
  // its two companion buttons and clears the shown flag.
  S::DeselectChild(item);
  EXPECT_FALSE(item->bHighlighted);
  EXPECT_FALSE(editor->pContentToolBar->bVisible);
  EXPECT_FALSE(editor->pTextSizeButton->bVisible);
  EXPECT_FALSE(editor->pTextEditorButton->bVisible);
  EXPECT_FALSE(editor->bContentToolBarShown);
  EXPECT_EQ(HeardIds(), (std::vector<int>{4008, 4010}));
}

// Opening for typing and beginning text editing must leave the bar in the same state, with the
// first button blank and the second labelled. Opening without typing labels both.
TEST_F(SelectionTest, TypingIntoATextLabelsTheContentBarsSecondItemNotItsFirst) {
  RSettings::SetBool(u"App", u"UI", u"bShowToolbarText", true);
  editor->bEditMode = true;
  struct Case {
    const char* name;
    int way;  // 0 open without typing, 1 open for typing, 2 begin text editing
    bool firstLabelled;
  };
  for (const Case& c : {Case{"opened", 0, true}, Case{"opened for typing", 1, false},
                        Case{"editing begun", 2, false}}) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* node = AddTop();
    auto* item = new RGUIVevoMapNodeChild(new RGUIEditTextMultiline(true), editor, true);
    node->AddChild(item);
    item->ApplyParentRelationship(0);
    if (c.way == 2)
      S::BeginTextEditing(item);
    else
      S::OpenContent(node, item, c.way == 1);
    RGUIToolBar* bar = editor->pContentToolBar;
    // Stops the test here if the bar is too short, because the lines below read buttons 0 and 1.
    ASSERT_GE(bar->GetItemCount(), 2);
    const std::u16string first = bar->GetButton(0)->GetText();
    const std::u16string second = bar->GetButton(1)->GetText();
    EXPECT_EQ(first.empty(), !c.firstLabelled);
    EXPECT_FALSE(second.empty());
    // The button's label is compared with the text in its item record, so the test does not depend
    // on the wording.
    EXPECT_EQ(second, bar->GetItemRecord(1)->sText);
    // Ends the round with the item let go, so the next case does not start with content still
    // open.
    S::DeselectChild(item);
  }
}

// ---- Lines ----

TEST_F(SelectionTest, ALineShowsItsHandlesOnlyWhenAskedAndLosesThemWhenDeselected) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapConnection* line = LineTo(AddSub(top));
  // Both rounds use the same line, so the second also shows that a line can be selected again, now
  // with handles, after it was deselected.
  for (const bool handles : {false, true}) {
    SCOPED_TRACE(handles);
    S::SelectConnection(line, handles, 1);
    EXPECT_TRUE(line->bHighlighted);
    EXPECT_EQ(line->bPathEditMode, handles);
    line->SetActivated(true, nullptr, false, false);
    S::DeselectConnection(line);
    EXPECT_FALSE(line->bHighlighted);
    EXPECT_FALSE(line->bPathEditMode);
    EXPECT_FALSE(line->bActivated);
  }
}

// ---- DeselectAll ----

TEST_F(SelectionTest, DeselectingTheLineAloneStillPutsTheBarsAway) {
  // Selects a node, an item and a line, marking and recording each, then lets only the line go.
  // Closing the bars does not depend on which selection was dropped: they go away although the
  // node and item stay selected.
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* sub = AddSub(top);
  RGUIVevoMapNodeChild* item = AddItem(top, 0);
  RGUIVevoMapConnection* line = LineTo(sub);
  top->Select();
  editor->pSelectedNode = top;
  S::SelectChild(item, true, false);
  editor->pSelectedChild = item;
  S::SelectConnection(line, true, 1);
  editor->pSelectedConnection = line;
  ShowBars();
  editor->pResizer->Attach(top, false, false, false, 0, 0, 0, 0);
  ASSERT_TRUE(editor->pResizer->bAttached);

  // The third argument lets the line go, and the two false ones before it keep the node and the
  // item. The last would extend the call to the whole canvas.
  editor->DeselectAll(false, false, true, false);

  EXPECT_EQ(editor->pSelectedNode, top);
  EXPECT_TRUE(top->bHighlighted);
  EXPECT_EQ(editor->pSelectedChild, item);
  EXPECT_TRUE(item->bHighlighted);
  EXPECT_EQ(editor->pSelectedConnection, nullptr);
  EXPECT_FALSE(line->bHighlighted);
  EXPECT_FALSE(line->bPathEditMode);
  // The corner bars close (their arms shrink on the next frames).
  EXPECT_FALSE(editor->pCornerBar1->IsExpanded());
  EXPECT_FALSE(editor->pCornerBar2->IsExpanded());
  EXPECT_FALSE(editor->pNodeEditButton->bVisible);
  EXPECT_FALSE(editor->pCollapseButton->bVisible);
  EXPECT_FALSE(editor->pContentToolBar->bVisible);
  EXPECT_FALSE(editor->pTextSizeButton->bVisible);
  EXPECT_FALSE(editor->pTextEditorButton->bVisible);
  EXPECT_FALSE(editor->bContentToolBarShown);
  EXPECT_FALSE(editor->pResizer->bAttached);
}

TEST_F(SelectionTest, DeselectingTheWholeCanvasReachesUnrecordedSelections) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* sub = AddSub(top);
  RGUIVevoMapConnection* line = LineTo(sub);
  // Marked, but not the editor's recorded selection.
  sub->Select();
  S::SelectConnection(line, true, 1);
  // Without the last argument DeselectAll works from the editor's recorded pointers, so marks that
  // were never recorded survive it.
  editor->DeselectAll(true, true, true, false);
  EXPECT_TRUE(sub->bHighlighted);
  EXPECT_TRUE(line->bHighlighted);
  editor->DeselectAll(true, true, true, true);
  EXPECT_FALSE(sub->bHighlighted);
  EXPECT_FALSE(line->bHighlighted);
  EXPECT_FALSE(line->bPathEditMode);
}

// In multi-select editing, letting the whole canvas go also takes its
// nodes and lines out of the multi-selection; the editor's own selection
// alone leaves the set as it is.
TEST_F(SelectionTest, DeselectingTheWholeCanvasInMultiSelectEditingEmptiesItsNodesAndLines) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* sub = AddSub(top);
  RGUIVevoMapConnection* line = LineTo(sub);
  RGUIVevoMapNodeChild* item = AddItem(sub, 0);
  editor->bBulkEditMode = true;
  // The item is in the set to show the limit of the sweep: nodes and lines are taken out, content
  // items stay.
  const std::set<RGUIControl*> all{top, sub, line, item};
  // Written straight into the editor without marking any control, so the result depends on
  // membership in the set and not on highlights.
  editor->multiSelection = all;
  editor->DeselectAll(true, true, true, false);
  EXPECT_EQ(editor->multiSelection, all);
  editor->DeselectAll(true, true, true, true);
  EXPECT_EQ(editor->multiSelection, std::set<RGUIControl*>{item});
  // Outside multi-select editing the set is not the canvas's business.
  editor->bBulkEditMode = false;
  editor->multiSelection = all;
  editor->DeselectAll(true, true, true, true);
  EXPECT_EQ(editor->multiSelection, all);
  // The set holds bare pointers, so it is emptied before TearDown clears the map they point into.
  editor->multiSelection.clear();
}

TEST_F(SelectionTest, StalePointersInTheEditorAreNotTouched) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* gone = AddSub(top);
  RGUIVevoMapNodeChild* goneItem = AddItem(top, 0);
  RGUIVevoMapConnection* goneLine = LineTo(gone);
  // All three records are aimed at controls that are about to go, so each pointer dangles when the
  // calls below run.
  editor->pSelectedNode = gone;
  editor->pSelectedChild = goneItem;
  editor->pSelectedConnection = goneLine;
  // The resizer stays attached to the node that goes.
  editor->pResizer->Attach(gone, false, false, false, 0, 0, 0, 0);
  editor->DeleteNode(gone);
  goneItem->DeleteLater();
  // Runs the deletion step until nothing is pending. The limit of eight keeps the test from
  // hanging if every step were to queue more.
  for (int step = 0; step < 8 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
  // Only the pointers are left: using any would be a use after free.
  editor->HideNodeToolBar();
  editor->CloseSidePanels(true, true);
  editor->DeselectAll(true, true, true, false);
  EXPECT_EQ(editor->pSelectedNode, nullptr);
  EXPECT_EQ(editor->pSelectedChild, nullptr);
  EXPECT_EQ(editor->pSelectedConnection, nullptr);
  // Deselecting a live item sends 4010, so an empty list also shows that no deselection was
  // attempted through the old pointers.
  EXPECT_TRUE(HeardCommands().empty());
}

// ---- Grouping ----

TEST_F(SelectionTest, RemovingAGroupingIsOneStepThatUndoesToTheSameMap) {
  RGUIVevoMapNode* top = AddTop();
  AddSub(top);
  top->SetTitleText(u"Grouped", nullptr);
  editor->Enable();
  RVevoMapNodeAppearance::SetGrouping(top, RColorRGBA(200, 10, 20, 255),
                                      RColorRGBA(30, 40, 250, 120), false, true);
  const std::string grouped = ContentXml();
  // Counted after the grouping is set, so the check below measures the removal alone, whatever
  // SetGrouping itself recorded.
  const int before = editor->GetCount();

  top->RemoveGrouping(true);

  EXPECT_FALSE(top->HasGroupFrame());
  EXPECT_EQ(top->cGroupFrame, RColorRGBA(0, 0, 0, 0));
  EXPECT_EQ(top->cGroupFill, RColorRGBA(0, 0, 0, 0));
  EXPECT_FALSE(top->bOverrideGroupColor);
  // The frame, the fill and the override flag all change, yet they must make a single step, so
  // that one Undo brings all of them back.
  ASSERT_EQ(editor->GetCount(), before + 1);
  EXPECT_EQ(editor->LastChangeCode(), 7043);
  const std::string ungrouped = ContentXml();
  // Shows that the grouping reaches the written map. If it did not, the comparisons after Undo and
  // Redo would hold without proving anything.
  EXPECT_NE(ungrouped, grouped);

  ASSERT_TRUE(editor->Undo());
  EXPECT_TRUE(top->HasGroupFrame());
  EXPECT_EQ(top->cGroupFrame, RColorRGBA(200, 10, 20, 255));
  EXPECT_EQ(top->cGroupFill, RColorRGBA(30, 40, 250, 120));
  EXPECT_EQ(ContentXml(), grouped);
  ASSERT_TRUE(editor->Redo());
  EXPECT_EQ(ContentXml(), ungrouped);
}

// Each row takes away one of the three conditions for recording: a grouping to remove, the request
// to record, and a history that is switched on. The grouping must be gone in every row, recorded
// or not.
TEST_F(SelectionTest, RemovingAGroupingRecordsOnlyWhenThereIsOneAndWhenAsked) {
  struct Case {
    const char* name;
    bool grouped;
    bool record;
    bool historyOn;
    int added;
  };
  const Case cases[] = {
      {"no grouping", false, true, true, 0},
      {"not asked", true, false, true, 0},
      {"history off", true, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* node = AddTop();
    if (c.grouped)
      RVevoMapNodeAppearance::SetGrouping(node, RColorRGBA(1, 2, 3, 255),
                                          RColorRGBA(4, 5, 6, 255), false, true);
    if (c.historyOn) editor->Enable();
    const int before = editor->GetCount();
    node->RemoveGrouping(c.record);
    EXPECT_EQ(editor->GetCount(), before + c.added);
    EXPECT_FALSE(node->HasGroupFrame());
    if (c.grouped) {
      EXPECT_EQ(node->cGroupFill, RColorRGBA(0, 0, 0, 0));
    }
    // Switched off before the node is deleted, so the deletion is not recorded and the next row
    // starts without history, which the "history off" row depends on.
    editor->Disable();
    editor->DeleteNode(node);
  }
}

// ---- Showing the editor ----

TEST_F(SelectionTest, ShowingTheEditorKeepsCollapsedNodesAndLeavesNothingToUndo) {
  // Two branches are collapsed at different depths: a below top, and other, which is itself a top
  // node. Top stays expanded, so a must remain visible while a0 and b are hidden.
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* a = AddSub(top);
  RGUIVevoMapNode* a0 = AddSub(a);
  RGUIVevoMapNode* other = AddTop();
  RGUIVevoMapNode* b = AddSub(other);
  RVevoMapLayout::Collapse(a);
  RVevoMapLayout::Collapse(other);
  // Shown again behind the layout's back, as an edit elsewhere may leave
  // them.
  a0->SetVisible(true);
  b->SetVisible(true);
  editor->Enable();
  RVevoMapNodeAppearance::SetGrouping(top, RColorRGBA(1, 2, 3, 255), RColorRGBA(4, 5, 6, 255),
                                      true, true);
  // Makes sure there is a step to lose, otherwise the CanUndo check after ShowEditor would say
  // nothing.
  ASSERT_TRUE(editor->CanUndo());
  editor->LeaveEditor();
  ShowBars();
  editor->pResizer->Attach(top, false, false, false, 0, 0, 0, 0);
  // In edit mode the navigation bar belongs on screen. Together with the position of -50 set next,
  // this makes the final target of 0 a real change.
  editor->bEditMode = true;
  editor->pNavigationBar->SetPosition(0, -50);

  editor->ShowEditor(1, 2, 3, nullptr);

  EXPECT_FALSE(editor->CanUndo());
  EXPECT_FALSE(editor->Undo());
  EXPECT_FALSE(a->bSubNodesExpanded);
  // ShowEditor hides a0 and b again because their parents are still collapsed. The collapsed state
  // wins over the visibility that was forced on them.
  EXPECT_FALSE(a0->bVisible);
  EXPECT_FALSE(other->bSubNodesExpanded);
  EXPECT_FALSE(b->bVisible);
  EXPECT_TRUE(top->bSubNodesExpanded);
  EXPECT_TRUE(a->bVisible);
  EXPECT_TRUE(editor->bVisible);
  EXPECT_TRUE(S::IsEditorShown(editor));
  EXPECT_EQ(editor->iReturnIds[2], 3);
  EXPECT_FALSE(editor->pResizer->bAttached);
  EXPECT_FALSE(editor->pCornerBar1->IsExpanded());
  EXPECT_FALSE(editor->pContentToolBar->bVisible);
  EXPECT_FALSE(editor->bContentToolBarShown);
  for (RGUIControl* hidden : {static_cast<RGUIControl*>(editor->pNodeEditButton),
                              static_cast<RGUIControl*>(editor->pCollapseButton),
                              static_cast<RGUIControl*>(editor->pTextEditorButton),
                              static_cast<RGUIControl*>(editor->pMainMenuButton),
                              static_cast<RGUIControl*>(editor->pConnectionButtons[0])})
    EXPECT_FALSE(hidden->bVisible);
  // Checks the target and not the position, because the bar moves over later frames and none has
  // run here.
  EXPECT_EQ(editor->pNavigationBar->GetTargetY(), 0);
}

// The bar leaves by its smaller dimension: 300 by 40 goes up by its height to (0, -40), and 40 by
// 300 goes left by its width to (-40, 0).
TEST_F(SelectionTest, TheNavigationBarSlidesOutAlongItsShortSide) {
  struct Case {
    float w, h;
    float x, y;
  };
  const Case cases[] = {{300, 40, 0, -40}, {40, 300, -40, 0}};
  RGUINavigationToolBar* bar = editor->pNavigationBar;
  for (const Case& c : cases) {
    bar->SetPosition(0, 0);
    bar->SetSize(c.w, c.h);
    S::HideNavigationBar(editor);
    EXPECT_EQ(bar->GetTargetX(), c.x);
    EXPECT_EQ(bar->GetTargetY(), c.y);
  }
}

// ---- Bulk titles ----

TEST_F(SelectionTest, AllTitlesTakeTheRootAndTheOtherText) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* a = AddSub(top);
  RGUIVevoMapNode* a0 = AddSub(a);
  RGUIVevoMapNode* other = AddTop();
  // Every title starts with the same text, so a node that was skipped would still read "Old".
  for (RGUIVevoMapNode* n : {top, a, a0, other}) n->SetTitleText(u"Old", nullptr);
  S::SetAllTitles(editor, u"Root", u"Topic");
  auto text = [](RGUIVevoMapNode* n) { return std::u16string(n->GetNodeTitleControl()->GetText()); };
  EXPECT_EQ(text(top), u"Root");
  EXPECT_EQ(text(other), u"Root");
  EXPECT_EQ(text(a), u"Topic");
  // Depth below the top does not matter: a0, two levels down, takes the same text as a. The first
  // text goes to nodes without a parent node.
  EXPECT_EQ(text(a0), u"Topic");
  S::SetAllTitleColors(editor, RColorRGBA(9, 8, 7, 255));
  for (RGUIVevoMapNode* n : {top, a, a0, other})
    EXPECT_EQ(n->GetNodeTitleControl()->GetTextColor(), RColorRGBA(9, 8, 7, 255));
}

// ---- Shown state and refresh ----

TEST_F(SelectionTest, AHiddenNodeOrLineCountsAsShownWhileItsSpritesFadeOut) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* sub = AddSub(top);
  RGUIVevoMapConnection* line = LineTo(sub);
  RVevoMapNodeAppearance::BuildFrameSprites(sub, 5, 0.0f, true, true, false, false, false);
  // Puts a sprite into the line's first slot by hand, so the line has something to fade.
  line->sprites.Edit()[0] = std::make_unique<RSpritePathAdvance>();
  // Drawn in fully, as after some frames on screen.
  for (RSprite* s : {static_cast<RSprite*>(RVevoMapNodeShapes::GetShapeSprite(sub, 0)),
                     static_cast<RSprite*>(RVevoMapNodeShapes::GetShapeSprite(sub, 2)),
                     static_cast<RSprite*>(line->sprites[0].get())})
    s->uCurrentAlpha = 255;
  sub->SetVisible(false);
  // The qualified call runs the base class version directly and skips any override in the line's
  // class. It changes the control's own state, and the sprite is hidden separately on the next
  // line.
  line->RGUIControl::SetVisible(false);
  line->sprites[0]->SetVisible(false);
  EXPECT_FALSE(sub->bVisible);
  EXPECT_TRUE(sub->IsShown());
  EXPECT_TRUE(line->IsShown());
  // Faded out.
  sub->frameSprites[0]->uCurrentAlpha = 0;
  // One sprite is enough to count as shown: with sprite 0 at alpha 0, sprite 2 is still at 255.
  // The answer turns false once both reach 0.
  EXPECT_TRUE(sub->IsShown());
  sub->frameSprites[2]->uCurrentAlpha = 0;
  line->sprites[0]->uCurrentAlpha = 0;
  EXPECT_FALSE(sub->IsShown());
  EXPECT_FALSE(line->IsShown());
}

// A node's layout invalidation marks the node for layout and redrawing and
// reaches every item with what it wraps; an expand uses it for each node
// it shows again.
TEST_F(SelectionTest, InvalidatingANodesLayoutReachesEveryItemAndItsContent) {
  for (const bool byExpand : {false, true}) {
    SCOPED_TRACE(byExpand ? "shown again by an expand" : "asked directly");
    RGUIVevoMapNode* top = AddTop();
    RGUIVevoMapNode* sub = AddSub(top);
    RGUIVevoMapNodeChild* inside = AddItem(sub, 0);
    RGUIVevoMapNodeChild* attached = AddItem(sub, 1);
    if (byExpand) RVevoMapLayout::Collapse(top);
    // Items and the buttons they wrap are listed separately, because marking a wrapper does not by
    // itself prove that its content was marked.
    std::vector<RGUIControl*> marked{sub, inside, inside->GetContent(), attached,
                                     attached->GetContent()};
    // Cleared after any Collapse, so marks found later can come only from the expand or the direct
    // call.
    for (RGUIControl* c : marked) {
      c->bNeedsLayout = false;
      c->bNeedsRebuild = false;
    }
    if (byExpand)
      RVevoMapLayout::Expand(top, false);
    else
      sub->InvalidateLayout();
    for (size_t i = 0; i < marked.size(); ++i) {
      EXPECT_TRUE(marked[i]->bNeedsLayout) << i;
      EXPECT_TRUE(marked[i]->bNeedsRebuild) << i;
    }
  }
}

TEST_F(SelectionTest, InvalidatingAnItemReachesItsContent) {
  RGUIVevoMapNodeChild* item = AddItem(AddTop(), 0);
  RGUIControl* content = item->GetContent();
  // Cleared first, so that a true value below can come only from the call on the item.
  content->bNeedsLayout = false;
  content->bNeedsRebuild = false;
  item->InvalidateAll(false);
  EXPECT_TRUE(content->bNeedsLayout);
}

}  // namespace
