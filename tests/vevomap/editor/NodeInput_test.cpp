// Pointer input on nodes, driven through the input ring with the injected
// clock: taps, free-form drags and their undo, drags under a laid-out
// parent (put back with the hint, or swapped with a sibling and undone in
// one step), the second finger, a collapsed node's branch, the long press
// that lifts a node and its drop, double clicks on content, and releases on
// the formatting bar of the title being edited.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "StructureTestSupport.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGUIImageViewer.h"
#include "gui/widgets/RGUIButtonToolBarCombo.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/editor/RVevoMapDragState.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"
#include "vevomap/editor/RVevoMapNodeInput.h"

namespace {

// The commands that reached the editor, with their senders, in order.
std::vector<std::pair<int, RGUIControl*>>& Sent() {
  // One list lives for the whole run and is shared by the tests here, so SetUp and TearDown both
  // empty it. The sender pointers may outlive their controls; they are compared, not followed.
  static std::vector<std::pair<int, RGUIControl*>> sent;
  return sent;
}
// A global, because RecordCommand is installed as a plain function pointer and has no object in
// which to keep the handler it passes on to.
bool (*gRealCommand)(RGUIVevoMapEditor*, int, RGUIControl*, void*, void*) = nullptr;

// Notes the command before passing it on, so commands the real handler sends in turn come later in
// the list. The real handler's result is returned, so the sender gets the same answer as without
// the recording; with no real handler the answer is false.
bool RecordCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender, void* d1, void* d2) {
  Sent().push_back({id, sender});
  return gRealCommand ? gRealCommand(editor, id, sender, d1, d2) : false;
}

class NodeInputTest : public StructureTest {
 public:
  void SetUp() override {
    StructureTest::SetUp();
    // The drag state is reached through static calls and belongs to no fixture, so it is reset on
    // both sides of a test to keep a half-finished drag out of the next one.
    RVevoMapDragState::Reset();
    // Layout moves land at once, so that a sibling is never still moving
    // (the reorder check leaves moving siblings alone).
    editor->bAnimateLayout = false;
    // The present handler has to be read before the install below. Read afterwards, it could be
    // RecordCommand itself, which would then call itself without end.
    gRealCommand = RVevoMapEditorUi::Get().onCommand;
    RVevoMapEditorUi::Table t;
    t.onCommand = &RecordCommand;
    RVevoMapEditorUi::Install(t);
    Sent().clear();
  }
  void TearDown() override {
    Sent().clear();
    RVevoMapDragState::Reset();
    StructureTest::TearDown();
  }

  // The middle of the node in the coordinates of its relative position, which the tests hand to
  // Press and Move as they are. A node at 300, 200 of 120 by 60 gives 360, 230.
  static RPointF Centre(RGUIControl* node) {
    return {node->iRelativeX + node->iWidth / 2, node->iRelativeY + node->iHeight / 2};
  }
  static RPointF Place(RGUIControl* node) { return {node->iRelativeX, node->iRelativeY}; }
  // The ids sent, in order.
  static std::vector<int> SentIds() {
    std::vector<int> ids;
    for (const auto& [id, sender] : Sent()) ids.push_back(id);
    return ids;
  }
  // Matches the id and the very same sender together, wherever in the list and however often the
  // pair occurs; tests that care about order use SentIds.
  static bool WasSent(int id, RGUIControl* sender) {
    return std::find(Sent().begin(), Sent().end(), std::make_pair(id, sender)) != Sent().end();
  }
  // A press, moves of at most 8 units each, and the release, a frame apart.
  void Drag(RPointF from, RPointF to) {
    Press(from.x, from.y);
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    // The longer axis sets the number of moves, and the division is cut down to a whole number: a
    // drag of 20 by 10 makes 2 moves, the first to 10, 5 and the second to 20, 10. A drag shorter
    // than 8 units would get no move at all without the lower limit of 1.
    const int steps = std::max(1, static_cast<int>(std::max(std::abs(dx), std::abs(dy)) / 8));
    for (int i = 1; i <= steps; ++i) {
      AdvanceClock(16);
      // Each point is worked out from the start of the drag, not from the point before, so
      // rounding does not add up and the last move lands where the release follows.
      Move(from.x + dx * i / steps, from.y + dy * i / steps);
    }
    AdvanceClock(16);
    Release(to.x, to.y);
  }
  // The sub-nodes of the parent by their titles, in index order.
  static std::vector<std::u16string> Order(RGUIVevoMapNode* parent) {
    std::vector<std::u16string> titles;
    for (const auto& [index, sub] : parent->subNodes) {
      const char16_t* title = RVevoMapNodeGeometry::GetNodeTitleText(sub);
      // A sub-node without a title adds an empty string, so the positions in the list still match
      // the sub-nodes.
      titles.push_back(title ? title : u"");
    }
    return titles;
  }
};

TEST_F(NodeInputTest, ATapRecordsNothingAndSelects) {
  // The list in a case is what must remain after filtering, in order and without repeats. 4001 is
  // expected in each case, 10002 just where the node was not selected beforehand.
  struct Case {
    const char* name;
    bool viewMode;
    bool selectedFirst;
    std::vector<int> sent;
  };
  const Case cases[] = {
      {"view mode", true, false, {10002, 4001}},
      {"edit mode, not selected", false, false, {10002, 4001}},
      {"edit mode, selected", false, true, {4001}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* node = Node(300, 200, 120, 60);
    Settle();
    if (c.viewMode) editor->EnterViewMode();
    if (c.selectedFirst) Select(node);
    // Emptied after the mode change and the selection, which may send commands of their own; what
    // is left comes from the tap.
    Sent().clear();
    const RPointF place = Place(node);
    const int steps = editor->GetCount();
    const RPointF at = Centre(node);
    Press(at.x, at.y);
    AdvanceClock(16);
    Move(at.x + 2, at.y + 1);
    Release(at.x + 2, at.y + 1);
    Frames(2);
    std::vector<int> ids = SentIds();
    // Only the node's own commands count here.
    std::erase_if(ids, [](int id) { return id != 10002 && id != 4001; });
    EXPECT_EQ(ids, c.sent);
    EXPECT_TRUE(node->bHighlighted);
    EXPECT_EQ(editor->pSelectedNode, node);
    EXPECT_EQ(editor->GetCount(), steps);
    // A jitter of the pointer moves a node in edit mode along, unrecorded.
    const float shift = c.viewMode ? 0.0f : 1.0f;
    // The pointer went 2 right and 1 down, so the node is expected 2 and 1 further in edit mode
    // and unmoved in view mode, while the step count above stays the same in both.
    EXPECT_FLOAT_EQ(Place(node).x, place.x + 2 * shift);
    EXPECT_FLOAT_EQ(Place(node).y, place.y + shift);
    // The first case leaves the editor in view mode, and the cases after it share this editor and
    // need edit mode.
    editor->EnterEditMode();
    editor->DeselectAll(true, true, true, false);
    editor->RemoveAllNodes();
    Frames(2);
  }
}

TEST_F(NodeInputTest, AFreeFormDragRecordsOneMoveThatUndoPutsBack) {
  struct Case {
    const char* name;
    bool subNode;    // under a free-form parent, else a top-level node
    bool collapsed;  // with a branch of its own, collapsed
  };
  const Case cases[] = {
      {"top-level node", false, false},
      {"sub-node of a free-form parent", true, false},
      {"collapsed node with its branch", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* top = Node(200, 150, 120, 60);
    // Layout 0 is the free-form one: the parent does not arrange its sub-nodes, so a dragged
    // sub-node may stay where it was dropped.
    top->eSubNodeLayout = 0;
    RGUIVevoMapNode* node = c.subNode ? Node(500, 300, 100, 50, top) : top;
    RGUIVevoMapNode* below = nullptr;
    if (c.collapsed) {
      below = Node(450, 150, 100, 50, node);
      // Collapsed before the drag, so the sub-node is not open on the canvas while its parent
      // moves; its position must follow all the same.
      node->Collapse();
    }
    Settle();
    Select(node);
    const RPointF start = Place(node);
    const RPointF belowStart = below ? Place(below) : RPointF{};
    const int steps = editor->GetCount();
    const RPointF at = Centre(node);
    Drag(at, {at.x + 20, at.y + 10});
    Frames(2);
    // The drag sends two moves and a release, yet it has to count as one step, or a single Undo
    // would take back just part of it.
    EXPECT_EQ(editor->GetCount(), steps + 1);
    EXPECT_EQ(editor->LastChangeCode(), 7037);
    EXPECT_TRUE(WasSent(4004, node));
    EXPECT_FLOAT_EQ(Place(node).x, start.x + 20);
    EXPECT_FLOAT_EQ(Place(node).y, start.y + 10);
    if (below) {
      // The sub-node's own relative position changes by the full 20 and 10, so positions are not
      // measured from the parent node. Moving a node therefore means moving its branch too, and
      // Undo has to restore both.
      EXPECT_FLOAT_EQ(Place(below).x, belowStart.x + 20);
      EXPECT_FLOAT_EQ(Place(below).y, belowStart.y + 10);
    }
    EXPECT_FALSE(node->bBeingDragged);
    EXPECT_TRUE(editor->Undo());
    Frames(2);
    EXPECT_FLOAT_EQ(Place(node).x, start.x);
    EXPECT_FLOAT_EQ(Place(node).y, start.y);
    if (below) {
      EXPECT_FLOAT_EQ(Place(below).x, belowStart.x);
      EXPECT_FLOAT_EQ(Place(below).y, belowStart.y);
    }
    editor->Clear();
    editor->DeselectAll(true, true, true, false);
    editor->RemoveAllNodes();
    Frames(2);
  }
}

TEST_F(NodeInputTest, UnderALaidOutParentADragIsPutBackWithTheHint) {
  RGUIVevoMapNode* top = Tree(100, 100, 3, 1, 4);
  RGUIVevoMapNode* node = top->GetSubNode(1);
  Settle();
  Select(node);
  // Where the layout wants the node (the editor animates towards it).
  const RPointF place{node->GetTargetX(), node->GetTargetY()};
  const int steps = editor->GetCount();
  const RPointF at = Centre(node);
  // Sideways, over no sibling.
  Drag(at, {at.x + 20, at.y});
  // Checked straight after the release, before another frame runs: the node's target must already
  // be right again and not wait for a later layout pass.
  EXPECT_FLOAT_EQ(node->GetTargetX(), place.x);
  EXPECT_FLOAT_EQ(node->GetTargetY(), place.y);
  EXPECT_FALSE(node->bPressed);
  Frames(2);
  EXPECT_EQ(editor->GetCount(), steps);
  const std::vector<RGUIActionBar*> bars = OpenBars();
  // The drag passes through several pointer events, but the hint may open one bar, not one for
  // each move.
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(BarText(bars[0]),
            u"Use Free-Form layout on parent node in the schema for custom positioning");
}

TEST_F(NodeInputTest, PassingOverASiblingSwapsThemAndOneUndoPutsThemBack) {
  // The order expected is that of two sub-nodes trading places, with those between them left
  // alone: the first dragged onto the third gives 3, 2, 1, 4, where an insertion would give 2, 3,
  // 1, 4. The last field is how many steps the drag records, 1 between neighbours and 2 across a
  // sibling.
  struct Case {
    const char* name;
    int dragged;
    int over;
    std::vector<std::u16string> order;
    int steps;
  };
  const Case cases[] = {
      {"next sibling", 0, 1, {u"Sub-node 2", u"Sub-node 1", u"Sub-node 3", u"Sub-node 4"}, 1},
      {"two further", 0, 2, {u"Sub-node 3", u"Sub-node 2", u"Sub-node 1", u"Sub-node 4"}, 2},
      {"back up", 3, 1, {u"Sub-node 1", u"Sub-node 4", u"Sub-node 3", u"Sub-node 2"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    byTrees = true;
    RGUIVevoMapNode* top = Tree(100, 100, 4, 3, 2);
    Settle();
    const std::vector<std::u16string> before = Order(top);
    // The map as text before the drag; after the undo it is compared as a whole, which catches
    // changes the order of titles would not show.
    const std::string map = Map();
    RGUIVevoMapNode* node = top->GetSubNode(c.dragged);
    RGUIVevoMapNode* over = top->GetSubNode(c.over);
    Select(node);
    const int steps = editor->GetCount();
    // One quick move from the node right onto the sibling.
    const RPointF at = Centre(node);
    // Both centres are read before the press, because the swap gives the sibling another place.
    const RPointF to = Centre(over);
    Press(at.x, at.y);
    AdvanceClock(16);
    // Drag is not used here: its small steps would lead the pointer across the siblings in
    // between, and these could be swapped on the way.
    Move(to.x, to.y);
    AdvanceClock(16);
    Release(to.x, to.y);
    Settle();
    EXPECT_EQ(Order(top), c.order);
    EXPECT_EQ(editor->GetCount(), steps + c.steps);
    EXPECT_EQ(editor->LastChangeCode(), 7045);
    EXPECT_EQ(CheckTree(editor), "");
    EXPECT_TRUE(editor->Undo());
    Settle();
    EXPECT_EQ(Order(top), before);
    EXPECT_EQ(FirstDifference(Map(), map), "");
    // The position in the undo list is back where it was before the drag, so one Undo has passed
    // over both steps in the cases that record two.
    EXPECT_EQ(editor->GetCurrentIndex(), steps);
    editor->Clear();
    editor->DeselectAll(true, true, true, false);
    editor->RemoveAllNodes();
    Frames(2);
  }
}

TEST_F(NodeInputTest, ASecondFingerSoonAfterThePressPutsTheNodeBack) {
  struct Case {
    const char* name;
    int64_t after;
    bool putBack;
  };
  // The number is the time in milliseconds from the press to the second finger, one value on each
  // side of the 300 limit.
  const Case cases[] = {{"within 300 ms", 100, true}, {"later", 400, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* node = Node(300, 200, 120, 60);
    Settle();
    Select(node);
    const RPointF start = Place(node);
    const RPointF at = Centre(node);
    Press(at.x, at.y);
    for (int i = 1; i <= 4; ++i) {
      // Four equal parts, 25 or 100 ms, so the clock has gone on by exactly 100 or 400 ms when the
      // second finger comes down. The four moves of 5 units have by then carried the node 20 to
      // the right.
      AdvanceClock(c.after / 4);
      Move(at.x + 5 * i, at.y);
    }
    // The second finger arrives as another press message, 513, this time with a pointer count of
    // 2.
    Push(513, at.x + 20, at.y, 2);
    if (c.putBack) {
      EXPECT_FLOAT_EQ(Place(node).x, start.x);
      // The node also lets go of the press, so the rest of the gesture no longer drags it.
      EXPECT_FALSE(node->bPressed);
    } else {
      // Past the limit the second finger does not take back what has been dragged so far.
      EXPECT_FLOAT_EQ(Place(node).x, start.x + 20);
    }
    EXPECT_FLOAT_EQ(Place(node).y, start.y);
    Release(at.x + 20, at.y);
    editor->Clear();
    editor->DeselectAll(true, true, true, false);
    editor->RemoveAllNodes();
    Frames(2);
  }
}

TEST_F(NodeInputTest, ALongPressLiftsTheNodeAndADropReattachesIt) {
  struct Case {
    const char* name;
    bool ontoOwnChild;
  };
  const Case cases[] = {{"onto another node", false}, {"onto its own child", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    byTrees = true;
    RGUIVevoMapNode* top = Node(100, 100, 120, 60);
    top->eSubNodeLayout = 0;
    RGUIVevoMapNode* node = Node(300, 100, 100, 50, top);
    RGUIVevoMapNode* other = Node(300, 400, 100, 50, top);
    // A child of its own lying half over it.
    RGUIVevoMapNode* child = Node(320, 110, 100, 50, node);
    Settle();
    const std::string map = Map();
    const int steps = editor->GetCount();
    const RPointF start = Place(node);
    const RPointF at = Centre(node);
    Press(at.x, at.y);
    // Held still: the canvas ticks its pressed node each frame, as the
    // frame tick does.
    for (int i = 0; i < 40 && !node->bBeingDragged; ++i) {
      // Stops at the frame that lifts the node. The limit of 40 frames keeps a lift that fails to
      // come from looping for ever; the assertion below then ends the test.
      Frames(1);
      canvas->Tick();
    }
    ASSERT_TRUE(node->bBeingDragged);
    EXPECT_TRUE(WasSent(4005, node));
    // The lift marks the branch too, not just the node under the pointer.
    EXPECT_TRUE(child->bBeingDragged);
    std::vector<RGUIActionBar*> bars = OpenBars();
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(BarText(bars.back()), u"Drop over any other node to attach the selected node to it.");
    const RPointF to = c.ontoOwnChild ? at : Centre(other);
    for (int i = 1; i <= 10; ++i) {
      AdvanceClock(16);
      // The extra 1 down keeps the pointer moving when the drop point is the press point itself;
      // without it, the ten moves of that case would all repeat the place of the press.
      Move(at.x + (to.x - at.x) * i / 10, at.y + (to.y - at.y) * i / 10 + 1);
    }
    Release(to.x, to.y + 1);
    Settle();
    EXPECT_EQ(CheckTree(editor), "");
    EXPECT_FALSE(node->bBeingDragged);
    if (c.ontoOwnChild) {
      EXPECT_EQ(node->GetParentNode(), top);
      // A refused drop leaves no step behind, so there is nothing for Undo to take back.
      EXPECT_EQ(editor->GetCount(), steps);
      bars = OpenBars();
      ASSERT_FALSE(bars.empty());
      EXPECT_EQ(BarText(bars.back()),
                u"You cannot attach a node to a child of that node. Please select another node.");
      // The lift shifts a node by 2 units, so the place is compared with a tolerance just above
      // that.
      EXPECT_NEAR(Place(node).x, start.x, 2.5f);
      EXPECT_NEAR(Place(node).y, start.y, 2.5f);
    } else {
      EXPECT_EQ(node->GetParentNode(), other);
      EXPECT_EQ(editor->LastChangeCode(), 7045);
      EXPECT_EQ(editor->GetCount(), steps + 1);
      EXPECT_TRUE(editor->Undo());
      Settle();
      EXPECT_EQ(node->GetParentNode(), top);
      EXPECT_EQ(CheckTree(editor), "");
    }
    // The next case reads the newest bar from the end of the list, so bars from this one must not
    // stay open.
    CloseAllActionBars();
    editor->Clear();
    editor->DeselectAll(true, true, true, false);
    editor->RemoveAllNodes();
    Frames(2);
  }
}

TEST_F(NodeInputTest, ADoubleClickOpensTheContentUnderThePointer) {
  // The command is the one the double click must lead to besides 4008, which is expected for each
  // kind. 0 means that neither 4020 nor 4014 may be sent.
  struct Case {
    const char* name;
    int kind;  // 0 picture, 1 sound, 2 text
    int command;
  };
  const Case cases[] = {{"picture", 0, 0}, {"sound", 1, 4020}, {"text", 2, 4014}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* node = Node(300, 200, 120, 60);
    node->SetTitleText(u"Title", nullptr);
    RGUIControl* content = nullptr;
    if (c.kind == 0) {
      auto* view = new RGUIImageView(true);
      view->SetResourceImage(u"Icons/Simple/64x64/Notes");
      view->SetSize(120, 80);
      content = view;
    } else if (c.kind == 1) {
      content = new RGUIAudioPlayer(true);
    } else {
      auto* box = static_cast<RGUIEditTextMultiline*>(RGUIEditTextMultiline::Create(true));
      box->SetText(u"Body text");
      box->SetSignificance(3);
      box->SetSize(120, 40);
      content = box;
    }
    RGUIVevoMapNodeChild* item =
        content ? RVevoMapNodeGeometry::InsertContentChild(node, content, true) : nullptr;
    // If no item came back from the insertion, the title is clicked instead; the item is then the
    // parent of the title control.
    if (!item) {
      RGUIControl* title = RVevoMapNodeGeometry::GetNodeTitleControl(node);
      ASSERT_NE(title, nullptr);
      item = static_cast<RGUIVevoMapNodeChild*>(title->GetParent());
    }
    ASSERT_NE(item, nullptr);
    Settle();
    Select(node);
    Sent().clear();
    const RRectF r = item->GetScreenRect(true, false);
    const RPointF at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    Press(at.x, at.y);
    Release(at.x, at.y);
    // The two taps lie 100 ms apart on the injected clock, close enough to count as a double
    // click.
    AdvanceClock(100);
    Press(at.x, at.y);
    Release(at.x, at.y);
    Frames(2);
    EXPECT_TRUE(WasSent(4008, item));
    // Comparing for equality checks both directions: the command must be sent for its own kind and
    // must be absent for the others. Note the senders, the node for 4020 but the item for 4014.
    EXPECT_EQ(WasSent(4020, node), c.command == 4020);
    EXPECT_EQ(WasSent(4014, item), c.command == 4014);
    if (c.kind == 0) {
      // The picture went to the viewer.
      EXPECT_NE(content->GetParent(), item);
      ASSERT_TRUE(IsControlAlive(content->GetParent(), RGUIImageViewer::kType));
      auto* viewer = static_cast<RGUIImageViewer*>(content->GetParent());
      EXPECT_TRUE(viewer->IsOpen());
      viewer->Close();
      // The picture control itself is moved to the viewer, not copied, so the item has to get it
      // back. That is checked after the viewer has been closed and then drawn once.
      RRectF any{0, 0, 10, 10};
      viewer->Draw(any, 1.0f);
      EXPECT_EQ(content->GetParent(), item);
    }
    editor->Clear();
    editor->DeselectAll(true, true, true, false);
    editor->RemoveAllNodes();
    Frames(2);
  }
}

// A node whose title is being edited keeps its selection when a release
// lands on the formatting bar of that text (or its button), which floats
// outside the node; a release elsewhere outside the node lets it go.
TEST_F(NodeInputTest, AReleaseOnTheFormatBarOfTheEditedTextKeepsTheNodeSelected) {
  struct Case {
    const char* name;
    int where;  // 0 the bar, 1 the bar's button, 2 elsewhere
    bool keeps;
  };
  const Case cases[] = {
      {"on the formatting bar", 0, true},
      {"on the format button", 1, true},
      {"elsewhere outside the node", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* node = Node(500, 400, 160, 70);
    node->SetTitleText(u"Title", nullptr);
    Settle();
    Select(node);
    RVevoMapNodeAppearance::Activate(node, true);
    auto* text =
        static_cast<RGUIEditTextMultiline*>(RVevoMapNodeGeometry::GetNodeTitleControl(node));
    ASSERT_NE(text, nullptr);
    text->SetActivated(true, nullptr, true, true);
    ASSERT_TRUE(text->OpenFormatToolBar());
    ProcessTopLayerQueue();
    Frames(2);
    ASSERT_TRUE(node->bActivatedSelection);
    // The kind of control is checked before the cast below relies on it.
    ASSERT_TRUE(IsControlAlive(text->pFormatButton, RGUIButtonToolBarCombo::kType));
    auto* combo = static_cast<RGUIButtonToolBarCombo*>(text->pFormatButton);
    ASSERT_TRUE(combo->IsOpen());
    RGUIControl* bar = combo->GetHorizontalBar();
    // The combo has a bar for each direction; the horizontal one is taken if it is alive and
    // shown, otherwise the vertical one.
    if (!IsControlAlive(bar) || !bar->IsShown()) bar = combo->GetVerticalBar();
    ASSERT_TRUE(IsControlAlive(bar));
    const RRectF nodeRect = node->GetScreenRect(true, false);
    const RRectF target = c.where == 0   ? bar->GetScreenRect(true, false)
                          : c.where == 1 ? combo->GetScreenRect(true, false)
                                         : RRectF{700, 40, 720, 60};
    // A point of the target outside the node.
    RPointF at{(target.left + target.right) / 2, (target.top + target.bottom) / 2};
    // The bar may float over the node so that its middle lies inside the node, where a release
    // would prove nothing. The point then moves to 1 above the target's bottom edge, and the
    // assertions confirm that it is off the node and still on the target.
    if (RectContainsPoint(nodeRect, at)) at.y = target.bottom - 1;
    ASSERT_FALSE(RectContainsPoint(nodeRect, at));
    ASSERT_TRUE(RectContainsPoint(target, at));
    // No press comes first, so the outcome rests on where the release lands and not on a node or
    // bar having been pressed.
    Release(at.x, at.y);
    Frames(1);
    EXPECT_EQ(node->bHighlighted, c.keeps);
    EXPECT_EQ(editor->pSelectedNode == node, c.keeps);
    text->SetActivated(false, nullptr, true, true);
    editor->DeselectAll(true, true, true, false);
    editor->RemoveAllNodes();
    Frames(2);
  }
}

}  // namespace
