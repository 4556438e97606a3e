// Pointer input on a node's content items, driven as a user drives it:
// records pushed through the input ring at the injected clock, frames run.
// A tap selects (4008) and a release elsewhere lets go (4010); a drag moves
// an item out of its node and back without the node jumping, and a long
// press then drag carries it to another node, each one 7014 step that undo
// and redo take back and forth (the map's XML compared); double clicks
// open the item by its kind; a cancelled drag puts the item back; a
// gesture press never starts a drag.
//
// The records reach the items as the node hands them on: the item that
// holds the press first, else every item of every node (those attached
// outside first, topmost node first) with its node's rectangle on screen,
// else the editor's tree.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGUIImageViewer.h"
#include "gui/content/RGUISpreadSheet.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RPointerState.h"
#include "render/RGLCaps.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RVevoMapNodeChildMovementInfo.h"
#include "vevomap/editor/RVevoMapChildInput.h"
#include "vevomap/editor/RVevoMapDragState.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"
#include "vevomap/editor/RVevoMapSelection.h"

namespace {

constexpr int kContentMoved = 7014;

class ChildInputTest : public EditorCommandTest {
 public:
  void SetUp() override {
    EditorCommandTest::SetUp();
    RGLCaps::SetGraphicsInitialized(false);
    RGLCaps::SetQuitting(true);
    RVevoMapDragState::Reset();
    // The content kinds as the application registers them (the image
    // viewer shows a copy made through the control factory).
    InstallGuiContent();
    editor->Enable();
    app.onEvent = [this](const RInputEvent& event) { Route(event); };
    node = Node(400, 300, 200, 100);
  }
  void TearDown() override {
    RVevoMapDragState::Reset();
    RGLCaps::SetQuitting(false);
    EditorCommandTest::TearDown();
  }

  static bool Offer(RGUIControl* item, const RInputEvent& event) {
    RGUIControl* holder = item->GetParent();
    const RRectF rect = holder->GetScreenRect(true, false);
    return item->HandleInput(rect, holder->fScreenScale, &event, true);
  }
  void Route(const RInputEvent& event) {
    RGUIControl* held = GetPressCapture();
    if (held && IsControlAlive(held, RGUIVevoMapNodeChild::kType) && Offer(held, event)) return;
    std::vector<RGUIControl*> nodes;
    for (int i = canvas->GetChildCount() - 1; i >= 0; --i) {
      RGUIControl* c = canvas->GetChild(i);
      if (c && c->ctControlType == RGUIVevoMapNode::kType) nodes.push_back(c);
    }
    for (int pass = 1; pass >= 0; --pass) {
      for (RGUIControl* n : nodes) {
        for (int i = n->GetChildCount() - 1; i >= 0; --i) {
          RGUIControl* item = n->GetChild(i);
          if (!item || item->ctControlType != RGUIVevoMapNodeChild::kType ||
              item->parentRelationship != pass || item == held)
            continue;
          if (Offer(item, event)) return;
        }
      }
    }
    root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
  }

  // A press whose record says a gesture began (a pinch's first finger).
  void GesturePress(float x, float y) {
    SetLastPointerPosition(x, y);
    RInputEvent event;
    event.uMessage = 513;
    event.fX = event.fRawX = x;
    event.fY = event.fRawY = y;
    event.bHasPosition = true;
    event.bGesture = true;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }
  // A while without input: the next press starts afresh, no double click.
  void Pause() {
    AdvanceClock(600);
    Frame();
  }
  // A tap: press and release at one point, a frame after.
  void Tap(float x, float y) {
    Pause();
    Press(x, y);
    Release(x, y);
    Frame();
  }
  // A frame as the application runs it: the editor's step, and every node
  // ticked from the toolkit's per-frame list (its content's animations and
  // long presses, its content layout).
  void Frame() {
    Frames(1);
    for (int n = 0; n < canvas->GetChildCount(); ++n) {
      RGUIControl* c = canvas->GetChild(n);
      if (c && c->ctControlType == RGUIVevoMapNode::kType) c->Tick();
    }
  }
  // Frames until nothing on the canvas moves or grows any more (bounded).
  void Settle() {
    for (int i = 0; i < 600; ++i) {
      Frame();
      bool moving = false;
      for (int n = 0; n < canvas->GetChildCount() && !moving; ++n) {
        RGUIControl* c = canvas->GetChild(n);
        if (!c || c->ctControlType != RGUIVevoMapNode::kType) continue;
        moving = Animating(c) || c->HasAnimatingChildren(false);
      }
      if (!moving && i > 2) return;
    }
  }
  static bool Animating(const RGUIControl* c) {
    return IsTargetSet(c->RawTargetX()) || IsTargetSet(c->RawTargetY()) ||
           IsTargetSet(c->RawTargetWidth()) || IsTargetSet(c->RawTargetHeight());
  }
  // Frames until the press has been held past the long-press time.
  void HoldForLongPress() {
    for (int i = 0; i < 40; ++i) Frame();
  }

  RGUIEditTextMultiline* NewText(const char16_t* text) {
    auto* box = static_cast<RGUIEditTextMultiline*>(RGUIEditTextMultiline::Create(true));
    box->SetText(text);
    box->SetSignificance(3);
    return box;
  }
  RGUIVevoMapNodeChild* Add(RGUIVevoMapNode* to, RGUIControl* content) {
    RGUIVevoMapNodeChild* item = RVevoMapNodeGeometry::InsertContentChild(to, content, true);
    EXPECT_NE(item, nullptr);
    // Insertion selects the new item; the tests start with nothing chosen.
    editor->DeselectAll(true, true, true, false);
    Settle();
    return item;
  }
  // The item's centre on screen (canvas units are screen units here).
  static RPointF Centre(const RGUIVevoMapNodeChild* item) {
    const RGUIControl* n = item->GetParent();
    return {n->GetTargetX() + item->GetTargetX() + item->iWidth / 2,
            n->GetTargetY() + item->GetTargetY() + item->iHeight / 2};
  }
  static RPointF ScreenPos(const RGUIControl* c) {
    const RGUIControl* n = c->GetParent();
    if (n && n->ctControlType == RGUIVevoMapNode::kType)
      return {n->iRelativeX + c->iRelativeX, n->iRelativeY + c->iRelativeY};
    return {c->iRelativeX, c->iRelativeY};
  }
  // The map's XML with nothing selected and its layout settled; positions
  // compared to two decimals.
  std::string Settled() {
    editor->DeselectAll(true, true, true, false);
    RVevoMapDragState::Reset();
    Settle();
    static const std::regex kFraction("(\\.[0-9]{2})[0-9]+");
    return std::regex_replace(MapXml(), kFraction, "$1");
  }
  static std::string Around(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    const size_t from = i > 200 ? i - 200 : 0;
    return a.substr(from, 400) + "\n----\n" + b.substr(from, 400);
  }
  const RVevoMapNodeChildMovementInfo* LastMove(bool before) {
    const RUndoRedoEntry* entry = editor->GetEntry(editor->GetCount() - 1);
    if (!entry || entry->changeCode != kContentMoved) return nullptr;
    return dynamic_cast<const RVevoMapNodeChildMovementInfo*>(before ? entry->undoData
                                                                      : entry->redoData);
  }

  RGUIVevoMapNode* node = nullptr;
};

// ---- Selecting ----

TEST_F(ChildInputTest, ATapSelectsTheItemAndAReleaseElsewhereLetsItGo) {
  RGUIVevoMapNodeChild* a = Add(node, NewText(u"First"));
  RGUIVevoMapNodeChild* b = Add(node, NewText(u"Second"));
  struct Case {
    const char* name;
    RGUIVevoMapNodeChild* tapped;
    RGUIVevoMapNodeChild* other;
  };
  const Case cases[] = {{"first", a, b}, {"second", b, a}, {"first again", a, b}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pause();
    const RPointF at = Centre(c.tapped);
    Tap(at.x, at.y);
    EXPECT_EQ(editor->pSelectedChild, c.tapped);
    EXPECT_TRUE(c.tapped->bHighlighted);
    EXPECT_FALSE(c.other->bHighlighted);
    EXPECT_FALSE(c.tapped->bPressed);
    // A tap shows the item's tool bar.
    EXPECT_TRUE(editor->bContentToolBarShown);
  }
  // Pressed and released on the empty canvas: nothing stays selected.
  Tap(1000, 700);
  EXPECT_EQ(editor->pSelectedChild, nullptr);
  EXPECT_FALSE(a->bHighlighted);
  EXPECT_FALSE(b->bHighlighted);
  EXPECT_FALSE(editor->bContentToolBarShown);
  // Nothing moved, so nothing was recorded.
  for (int i = 0; i < editor->GetCount(); ++i)
    EXPECT_NE(editor->GetEntry(i)->changeCode, kContentMoved);
}

// However an item loses its selection - a tap on the empty canvas, the
// editor letting go of everything, the item's own deselection - it stops
// being edited where it stands (a text stops taking keys, a table turns
// passive) and a long press's arming for a move ends.
TEST_F(ChildInputTest, ADeselectedItemLosesItsEditingAndMoveMarks) {
  auto* sheet = new RGUISpreadSheet(true);
  sheet->AddColumn(u"Day");
  sheet->AddRow(u"Monday");
  RGUIVevoMapNodeChild* text = Add(node, NewText(u"Typed"));
  RGUIVevoMapNodeChild* table = Add(node, sheet);
  enum Mark { kTyping, kTableEditing, kArmed };
  enum Way { kTapElsewhere, kDeselectAll, kItemDeselected };
  struct Case {
    const char* name;
    Mark mark;
    Way way;
  };
  const Case cases[] = {
      {"text, tap elsewhere", kTyping, kTapElsewhere},
      {"text, everything let go", kTyping, kDeselectAll},
      {"text, the item deselected", kTyping, kItemDeselected},
      {"table, tap elsewhere", kTableEditing, kTapElsewhere},
      {"table, everything let go", kTableEditing, kDeselectAll},
      {"table, the item deselected", kTableEditing, kItemDeselected},
      {"held after a long press, everything let go", kArmed, kDeselectAll},
      {"held after a long press, the item deselected", kArmed, kItemDeselected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNodeChild* item = c.mark == kTableEditing ? table : text;
    const RPointF at = Centre(item);
    if (c.mark == kArmed) {
      Pause();
      Press(at.x, at.y);
      HoldForLongPress();
      ASSERT_TRUE(RVevoMapChildInput::IsArmedForMove(item));
    } else {
      Tap(at.x, at.y);
      ASSERT_EQ(editor->pSelectedChild, item);
      ASSERT_TRUE(Send(4014, editor->pContentToolBar));
      ASSERT_TRUE(RVevoMapChildInput::IsEditingInPlace(item));
    }
    switch (c.way) {
      case kTapElsewhere:
        Tap(1000, 700);
        break;
      case kDeselectAll:
        editor->DeselectAll(true, true, true, false);
        break;
      case kItemDeselected:
        RVevoMapSelection::SelectChild(item, false, true);
        break;
    }
    EXPECT_FALSE(item->bHighlighted);
    EXPECT_FALSE(RVevoMapChildInput::IsEditingInPlace(item));
    EXPECT_FALSE(RVevoMapChildInput::IsArmedForMove(item));
    EXPECT_FALSE(sheet->GetEditMode());
    EXPECT_FALSE(item->GetContent()->bActivated);
    if (c.mark == kArmed) Release(at.x, at.y);
    editor->DeselectAll(true, true, true, false);
    RVevoMapDragState::Reset();
    Settle();
  }
}

TEST_F(ChildInputTest, AGesturePressNeverStartsADrag) {
  RGUIVevoMapNodeChild* a = Add(node, NewText(u"First"));
  Add(node, NewText(u"Second"));
  const int steps = editor->GetCount();
  for (bool selectedFirst : {false, true}) {
    SCOPED_TRACE(selectedFirst ? "selected" : "not selected");
    Pause();
    if (selectedFirst) {
      const RPointF at = Centre(a);
      Tap(at.x, at.y);
      ASSERT_TRUE(a->bHighlighted);
    }
    const RPointF start = ScreenPos(a);
    const RPointF at = Centre(a);
    GesturePress(at.x, at.y);
    EXPECT_EQ(a->bHighlighted, selectedFirst);
    Move(at.x + 40, at.y + 150);
    Move(at.x + 80, at.y + 300);
    Release(at.x + 80, at.y + 300);
    Frames(3);
    EXPECT_NEAR(ScreenPos(a).x, start.x, 0.01);
    EXPECT_NEAR(ScreenPos(a).y, start.y, 0.01);
    EXPECT_EQ(a->parentRelationship, 0);
    EXPECT_EQ(editor->GetCount(), steps);
  }
}

// ---- Moving inside and outside the node ----

TEST_F(ChildInputTest, DraggedOutAndBackTheNodeDoesNotJumpAndOneStepIsRecorded) {
  RGUIVevoMapNodeChild* a = Add(node, NewText(u"Stays"));
  RGUIVevoMapNodeChild* b = Add(node, NewText(u"Travels"));
  enum Goal { kRightOfNode, kNodeCentre, kWobble };
  struct Case {
    const char* name;
    Goal goal;
    int relationship;
    bool recorded;
    // The other item keeps its place (an item landing inside may become
    // the content's left edge, and the content is laid out from there).
    bool othersStay;
  };
  const Case cases[] = {
      {"out to the right", kRightOfNode, 1, true, true},
      {"back in", kNodeCentre, 0, true, false},
      {"a wobble", kWobble, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pause();
    const RPointF origin = Centre(b);
    const RRectF box = node->GetTargetRect();
    const RPointF goal = c.goal == kRightOfNode ? RPointF{box.right + 200, box.top + 40}
                         : c.goal == kNodeCentre
                             ? RPointF{(box.left + box.right) / 2, (box.top + box.bottom) / 2}
                             : RPointF{origin.x + 2, origin.y + 1};
    std::vector<RPointF> path;
    for (int i = 1; i <= 4; ++i)
      path.push_back({(goal.x - origin.x) * i / 4, (goal.y - origin.y) * i / 4});
    const RPointF nodeAt{node->GetTargetX(), node->GetTargetY()};
    const RPointF stays = ScreenPos(a);
    const int steps = editor->GetCount();
    Press(origin.x, origin.y);
    ASSERT_TRUE(b->bHighlighted);
    RPointF last = origin;
    for (const RPointF& d : path) {
      last = {origin.x + d.x, origin.y + d.y};
      Move(last.x, last.y);
      // The item follows the pointer; the node and its other item stay
      // where they are on screen.
      EXPECT_NEAR(Centre(b).x, last.x, 0.5);
      EXPECT_NEAR(Centre(b).y, last.y, 0.5);
    }
    Release(last.x, last.y);
    Settle();
    EXPECT_EQ(b->parentRelationship, c.relationship);
    EXPECT_EQ(b->GetParent(), node);
    if (c.othersStay) {
      EXPECT_NEAR(ScreenPos(a).x, stays.x, 0.5);
      EXPECT_NEAR(ScreenPos(a).y, stays.y, 0.5);
    }
    EXPECT_NEAR(node->GetTargetX(), nodeAt.x, 0.5);
    EXPECT_NEAR(node->GetTargetY(), nodeAt.y, 0.5);
    EXPECT_EQ(editor->GetCount(), steps + (c.recorded ? 1 : 0));
    if (c.recorded) {
      const RVevoMapNodeChildMovementInfo* after = LastMove(false);
      ASSERT_NE(after, nullptr);
      EXPECT_EQ(after->parentRelationship, c.relationship);
      EXPECT_EQ(after->pNode, node);
      EXPECT_EQ(LastMove(true)->parentRelationship, c.relationship == 1 ? 0 : 1);
    }
    EXPECT_FALSE(b->bPressed);
  }
}

TEST_F(ChildInputTest, AMoveIsUndoneAndRedoneAsTheMapsXml) {
  Add(node, NewText(u"Stays"));
  RGUIVevoMapNodeChild* b = Add(node, NewText(u"Travels"));
  RGUIVevoMapNode* other = Node(800, 550, 200, 100);
  Add(other, NewText(u"Other"));
  struct Case {
    const char* name;
    bool longPress;
    RPointF target;
  };
  // Out of the node to the right; then by a long press over to the other
  // node.
  const Case cases[] = {{"out", false, {900, 330}}, {"to another node", true, {900, 600}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pause();
    const std::string before = Settled();
    const int steps = editor->GetCount();
    const RPointF origin = Centre(b);
    Press(origin.x, origin.y);
    if (c.longPress) HoldForLongPress();
    Move(origin.x + 20, origin.y + 20);
    Move((origin.x + c.target.x) / 2, (origin.y + c.target.y) / 2);
    Move(c.target.x, c.target.y);
    Release(c.target.x, c.target.y);
    Frames(2);
    ASSERT_EQ(editor->GetCount(), steps + 1);
    EXPECT_EQ(editor->LastChangeCode(), kContentMoved);
    const std::string after = Settled();
    EXPECT_NE(after, before);
    ASSERT_TRUE(editor->Undo());
    const std::string undone = Settled();
    EXPECT_TRUE(undone == before) << Around(undone, before);
    ASSERT_TRUE(editor->Redo());
    const std::string redone = Settled();
    EXPECT_TRUE(redone == after) << Around(redone, after);
  }
}

// ---- Moving to another node ----

// Frames run between the moves as the program runs them: the node the
// item is dragged out of shifts (animates) to keep it, and an animating
// node hands the item to no other node, so moves with no frame between
// them never reach the nearest one.
TEST_F(ChildInputTest, ALongPressThenDragCarriesTheItemToTheNearestNode) {
  RGUIVevoMapNodeChild* a = Add(node, NewText(u"Stays"));
  RGUIVevoMapNodeChild* b = Add(node, NewText(u"Travels"));
  RGUIVevoMapNode* right = Node(800, 300, 200, 100);
  Add(right, NewText(u"Right"));
  RGUIVevoMapNode* below = Node(100, 780, 200, 100);
  Add(below, NewText(u"Below"));
  struct Case {
    const char* name;
    bool longPress;
    RGUIVevoMapNode* target;
    RGUIVevoMapNode* expected;
  };
  const Case cases[] = {
      // Without the long press the item only leaves its node.
      {"plain drag", false, right, node},
      {"to the right", true, right, right},
      {"down below", true, below, below},
      {"home again", true, node, node},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pause();
    RGUIVevoMapNode* from = static_cast<RGUIVevoMapNode*>(b->GetParent());
    const RPointF origin = Centre(b);
    const RRectF target = c.target->GetTargetRect();
    const RPointF goal{(target.left + target.right) / 2, (target.top + target.bottom) / 2};
    const int steps = editor->GetCount();
    Press(origin.x, origin.y);
    ASSERT_TRUE(b->bHighlighted);
    if (c.longPress) {
      HoldForLongPress();
      EXPECT_TRUE(RVevoMapChildInput::IsArmedForMove(b));
    }
    // 15 scaled units from the long press arm the move; then the item's
    // centre finds the nearest node.
    Move(origin.x + 20, origin.y);
    Frame();
    for (int i = 1; i <= 8; ++i) {
      Move(origin.x + (goal.x - origin.x) * i / 8, origin.y + (goal.y - origin.y) * i / 8);
      Settle();
    }
    Release(goal.x, goal.y);
    Settle();
    EXPECT_EQ(b->GetParent(), c.expected);
    EXPECT_FALSE(RVevoMapChildInput::IsArmedForMove(b));
    EXPECT_EQ(a->GetParent(), node);
    ASSERT_EQ(editor->GetCount(), steps + 1);
    EXPECT_EQ(LastMove(true)->pNode, from);
    EXPECT_EQ(LastMove(false)->pNode, c.expected);
    EXPECT_EQ(LastMove(false)->parentRelationship, b->parentRelationship);
    // The node it left closes around what remains.
    if (from != c.expected) {
      EXPECT_EQ(from->GetChildIndex(b), -1);
    }
    editor->DeselectAll(true, true, true, false);
    Frames(2);
  }
}

// ---- Putting a drag back ----

TEST_F(ChildInputTest, ACancelledDragPutsTheItemBack) {
  Add(node, NewText(u"Stays"));
  RGUIVevoMapNodeChild* b = Add(node, NewText(u"Travels"));
  RGUIVevoMapNode* other = Node(800, 300, 200, 100);
  Add(other, NewText(u"Other"));
  struct Case {
    const char* name;
    bool longPress;
    RPointF to;
    // A second finger right after the press, or the drag cancelled later.
    bool pinch;
  };
  const Case cases[] = {
      {"inside, second finger", false, {5, 5}, true},
      {"out of the node", false, {250, 40}, false},
      {"to another node", true, {450, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pause();
    const std::string before = Settled();
    const RPointF origin = Centre(b);
    const RPointF nodeAt{node->GetTargetX(), node->GetTargetY()};
    const int steps = editor->GetCount();
    Press(origin.x, origin.y);
    if (c.longPress) HoldForLongPress();
    Move(origin.x + 20, origin.y);
    for (int i = 1; i <= 3; ++i)
      Move(origin.x + c.to.x * i / 3, origin.y + c.to.y * i / 3);
    if (c.pinch) {
      const RPointF now = Centre(b);
      Push(513, now.x, now.y, 2);
    } else {
      RVevoMapChildInput::CancelDrag(b);
    }
    EXPECT_FALSE(b->bPressed);
    EXPECT_EQ(b->GetParent(), node);
    EXPECT_EQ(b->parentRelationship, 0);
    Release(origin.x + c.to.x, origin.y + c.to.y);
    Settle();
    EXPECT_NEAR(Centre(b).x, origin.x, 0.5);
    EXPECT_NEAR(Centre(b).y, origin.y, 0.5);
    EXPECT_NEAR(node->GetTargetX(), nodeAt.x, 0.5);
    EXPECT_NEAR(node->GetTargetY(), nodeAt.y, 0.5);
    EXPECT_EQ(editor->GetCount(), steps);
    const std::string after = Settled();
    EXPECT_TRUE(after == before) << Around(after, before);
  }
}

// ---- Double clicks ----

TEST_F(ChildInputTest, ADoubleClickOpensTheItemByItsKind) {
  auto* image = new RGUIImageView(true);
  image->SetSize(120, 80);
  RGUIVevoMapNodeChild* picture = Add(node, image);
  RGUIVevoMapNode* second = Node(800, 300, 200, 100);
  auto* player = new RGUIAudioPlayer(true);
  player->SetSize(200, 50);
  RGUIVevoMapNodeChild* sound = Add(second, player);
  RGUIVevoMapNode* third = Node(400, 550, 200, 100);
  RGUIEditTextMultiline* box = NewText(u"Words");
  RGUIVevoMapNodeChild* words = Add(third, box);
  enum Opens { kViewer, kPlayer, kTyping };
  struct Case {
    const char* name;
    RGUIVevoMapNodeChild* item;
    Opens opens;
  };
  const Case cases[] = {
      {"image", picture, kViewer}, {"audio", sound, kPlayer}, {"text", words, kTyping}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pause();
    const RPointF at = Centre(c.item);
    Tap(at.x, at.y);
    Press(at.x, at.y);
    Release(at.x, at.y);
    Frames(2);
    EXPECT_EQ(editor->pSelectedChild, c.item);
    RGUIImageViewer* viewer = nullptr;
    ProcessTopLayerQueue();
    for (RGUIControl* t : GetTopLayerOrder()) {
      if (IsControlAlive(t, RGUIImageViewer::kType) &&
          static_cast<RGUIImageViewer*>(t)->IsOpen())
        viewer = static_cast<RGUIImageViewer*>(t);
    }
    EXPECT_EQ(viewer != nullptr, c.opens == kViewer);
    if (viewer) {
      // The viewer shows a copy; the map keeps its picture.
      EXPECT_NE(viewer->GetContent(), image);
      EXPECT_EQ(picture->GetContent(), image);
      viewer->Close();
      Frames(1);
    }
    EXPECT_EQ(player->bActivated, c.opens == kPlayer);
    EXPECT_EQ(box->bActivated, c.opens == kTyping);
    // No drag came of the two presses.
    EXPECT_EQ(editor->LastChangeCode() == kContentMoved, false);
    if (box->bActivated) box->SetActivated(false, nullptr, true, true);
    if (player->bActivated) player->SetActivated(false, nullptr, true, true);
    editor->DeselectAll(true, true, true, false);
    Frames(2);
  }
  EXPECT_NE(MapXml().find("ImageView"), std::string::npos);
}

}  // namespace
