// Pointer input on a line, through the input ring: a tap selects it with
// its five buttons, a tap beside it lets it go, a drag across it pans the
// canvas, its path handles drag its ends and bends (one undo step each,
// undone and redone, none for a handle let go where it was taken), the
// reset offered once; and the hit tests the editor's nearest-line pick
// uses, at two DPIs and two zooms.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RUserMessages.h"
#include "render/RSpritePathAdvance.h"
#include "styles/RGUILineStyleSlideIn.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/editor/RVevoMapConnectionInput.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapDragState.h"
#include "vevomap/editor/RVevoMapLineIndex.h"
#include "vevomap/editor/RVevoMapPathHandles.h"

namespace {

using Input = RVevoMapConnectionInput;
using Handles = RVevoMapPathHandles;

constexpr int kActionBarType = 33;

const char* HandleName(int h) {
  static const char* names[] = {"first bend", "second bend", "origin", "target"};
  return names[h];
}

class LineInputTest : public EditorCommandTest {
 protected:
  void SetUp() override {
    EditorCommandTest::SetUp();
    RVevoMapDragState::Reset();
    editor->Enable();
  }
  void TearDown() override {
    CloseAllActionBars();
    ClearMap();
    RVevoMapDragState::Reset();
    EditorCommandTest::TearDown();
  }
  // The map emptied; the shared handles go with the line that showed them.
  void ClearMap() {
    if (Handles::Exist()) Handles::Release(Handles::GetOwner());
    editor->pSelectedConnection = nullptr;
    editor->RemoveAllNodes();
    editor->Clear();
  }

  // A free-form root at (100, 300) and its sub-node at `at`, both 200 x
  // 100; the line between them of the type, from the root's right side to
  // the sub-node's left side, its path built.
  RGUIVevoMapConnection* Line(int type, RPointF at = {700, 500}) {
    ClearMap();
    RVevoMapDragState::Reset();
    CloseAllActionBars();
    RGUIVevoMapNode* top = Node(100, 300, 200, 100);
    top->eSubNodeLayout = 0;
    Node(at.x, at.y, 200, 100, top);
    return Shaped(top->connections.at(0), type);
  }
  // A second sub-node of the line's origin at `at`, the line to it shaped
  // like the first.
  RGUIVevoMapConnection* SecondLine(RGUIVevoMapConnection* line, RPointF at) {
    RGUIVevoMapNode* top = line->origin;
    Node(at.x, at.y, 200, 100, top);
    return Shaped(top->connections.at(top->GetSubNodeCount() - 1), line->type);
  }
  // From the origin's right side to the target's left side, its path built.
  static RGUIVevoMapConnection* Shaped(RGUIVevoMapConnection* line, int type) {
    line->type = type;
    line->epParent = 4;
    line->epChild = 3;
    line->eLayoutType = 1;
    line->InvalidateAll(false);
    line->Update();
    EXPECT_NE(line->pathState, nullptr);
    return line;
  }
  // A point of the line's own frame on screen (the canvas shows content
  // units as screen units from its origin).
  static RPointF Screen(const RGUIVevoMapConnection* line, RPointF q) {
    return {line->iRelativeX + q.x, line->iRelativeY + q.y};
  }
  // The middle of the drawn line on screen.
  static RPointF Middle(const RGUIVevoMapConnection* line) {
    return Screen(line, line->pathState->ptMiddle);
  }
  static RPointF Plus(RPointF a, RPointF b) { return {a.x + b.x, a.y + b.y}; }

  // What the editor does when a press finds a line nearest under it: the
  // line becomes the pressed line. The editor's pick does it by itself; a
  // press it did not pick up is given the line here.
  void PickedByTheEditor(RGUIVevoMapConnection* line, RPointF at) {
    RVevoMapDragState& s = RVevoMapDragState::Get();
    if (s.pressedConnection) return;
    s.pressedConnection = line;
    s.connectionPressPoint = at;
    line->SetPressed(true);
    ReleaseMouseCapture();
    StopScrollDragsExcept(nullptr);
  }
  // A press on the line (picked) and its release; every release forgets
  // the pressed line, as the editor does.
  void Tap(RGUIVevoMapConnection* line, RPointF at, RPointF releaseAt, int pointers = 1) {
    Push(513, at.x, at.y, pointers);
    if (line) PickedByTheEditor(line, at);
    Push(514, releaseAt.x, releaseAt.y, pointers);
    RVevoMapDragState::Get().pressedConnection = nullptr;
  }
  void Tap(RGUIVevoMapConnection* line, RPointF at) { Tap(line, at, at); }
  // The line selected through a tap, then its path button (6076).
  void EditPath(RGUIVevoMapConnection* line) {
    Tap(line, Middle(line));
    ASSERT_EQ(editor->pSelectedConnection, line);
    ASSERT_TRUE(Send(6076, editor->pConnectionButtons[4]));
    ASSERT_TRUE(line->bPathEditMode);
    line->Update();
    line->Tick();
  }
  bool ButtonsShown() const {
    for (RGUIButton* b : editor->pConnectionButtons)
      if (!b || !b->bVisible) return false;
    return true;
  }
  static std::vector<RGUIActionBar*> OpenBars() {
    std::vector<RGUIActionBar*> bars;
    ProcessTopLayerQueue();
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (!IsControlAlive(c, kActionBarType)) continue;
      auto* bar = static_cast<RGUIActionBar*>(c);
      if (bar->bShown && !bar->bHideRequested) bars.push_back(bar);
    }
    return bars;
  }
  // The handle's centre on screen, moved off its node for the ends so
  // that no node lies over the press.
  static RPointF HandlePoint(const RGUIVevoMapConnection* line, int h) {
    const RRectF r = Handles::GetHandle(h)->GetRect();
    RPointF q{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    if (h == Handles::kOrigin) q.x += 12;
    if (h == Handles::kTarget) q.x -= 12;
    return Screen(line, q);
  }
  struct PathValues {
    RPointF origin, target;
    std::vector<RPointF> mids;
    bool operator==(const PathValues&) const = default;
  };
  static PathValues ValuesOf(const RGUIVevoMapConnection* line) {
    return {line->ptUserAdjustedOrigin, line->ptUserAdjustedTarget, *line->vecUserAdjustedMidPts};
  }
  // Press on the handle, two moves, release.
  void DragHandle(RGUIVevoMapConnection* line, int h, RPointF by) {
    const RPointF at = HandlePoint(line, h);
    Press(at.x, at.y);
    Move(at.x + by.x / 2, at.y + by.y / 2);
    Move(at.x + by.x, at.y + by.y);
    Release(at.x + by.x, at.y + by.y);
    RVevoMapDragState::Get().pressedConnection = nullptr;
    line->Update();
    line->Tick();
  }
};

TEST_F(LineInputTest, ATapSelectsTheLineWithItsButtonsAndATapBesideItLetsItGo) {
  struct Case {
    const char* name;
    bool selectedBefore;
    // Press and release, from the line's middle.
    RPointF press, release;
    int pointers;
    bool picked;
    bool selected;
  };
  const Case cases[] = {
      {"tap on the line", false, {0, 0}, {0, 0}, 1, true, true},
      {"released a little beside it", false, {0, 0}, {0, 3}, 1, true, true},
      {"released off it", false, {0, 0}, {0, 200}, 1, true, false},
      {"two pointers", false, {0, 0}, {0, 0}, 2, true, false},
      {"the selected line tapped again", true, {0, 0}, {0, 0}, 1, true, true},
      {"a tap on the canvas away from the selected line", true, {0, 250}, {0, 250}, 1, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapConnection* line = Line(0);
    if (c.selectedBefore) {
      Tap(line, Middle(line));
      ASSERT_EQ(editor->pSelectedConnection, line);
      editor->pConnectionButtons[0]->SetVisible(false);
    }
    const RPointF mid = Middle(line);
    Tap(c.picked ? line : nullptr, Plus(mid, c.press), Plus(mid, c.release), c.pointers);
    EXPECT_EQ(line->bHighlighted, c.selected);
    EXPECT_EQ(editor->pSelectedConnection == line, c.selected);
    if (c.selected) {
      EXPECT_TRUE(ButtonsShown());
    }
    EXPECT_FALSE(line->bPressed);
    EXPECT_FALSE(line->bPathEditMode);
  }
}

// The line's edit button, tapped: the line style panel opens for that line
// with its path handles on, and the five buttons give way to it. The
// editor's relayouts place the buttons but do not show them again while
// the panel is up; once it closed, a tap on the line shows them.
TEST_F(LineInputTest, TheEditButtonOpensTheLineStylePanelAndItsButtonsStayAway) {
  RGUIVevoMapConnection* line = Line(0);
  Tap(line, Middle(line));
  ASSERT_EQ(editor->pSelectedConnection, line);
  ASSERT_TRUE(ButtonsShown());
  Frames(40);
  RGUIButton* edit = nullptr;
  for (RGUIButton* b : editor->pConnectionButtons)
    if (b->iCommandId == 6070) edit = b;
  ASSERT_NE(edit, nullptr);
  const RRectF r = edit->GetScreenRect(true, false);
  Tap(nullptr, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  Frames(2);
  auto* panel = dynamic_cast<RGUILineStyleSlideIn*>(editor->pLineStyleSlideIn);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->IsOpen());
  EXPECT_EQ(panel->GetEditedLine(), line);
  EXPECT_TRUE(line->bPathEditMode);
  const auto anyShown = [this] {
    for (RGUIButton* b : editor->pConnectionButtons)
      if (b->bVisible) return true;
    return false;
  };
  EXPECT_FALSE(anyShown());
  for (int i = 0; i < 3; ++i) {
    editor->InvalidateAll(false);
    Frames(2);
  }
  EXPECT_FALSE(anyShown());
  panel->EndEditing(true);
  Frames(2);
  Tap(line, Middle(line));
  EXPECT_TRUE(ButtonsShown());
}

TEST_F(LineInputTest, DraggingAcrossAnUnselectedLinePansTheCanvasInsteadOfSelectingIt) {
  struct Case {
    float distance;
    bool pans;
  };
  for (const Case& c : {Case{10, false}, Case{14, false}, Case{15, true}, Case{40, true}}) {
    SCOPED_TRACE(c.distance);
    RGUIVevoMapConnection* line = Line(1);
    // A far node gives the canvas room to scroll.
    Node(3000, 2500, 200, 100);
    canvas->Update();
    canvas->SetScrollPositionImmediate(0, 0);
    const float x0 = canvas->GetHorizontalScrollPosition();
    const float y0 = canvas->GetVerticalScrollPosition();
    const RPointF mid = Middle(line);
    Press(mid.x, mid.y);
    PickedByTheEditor(line, mid);
    Move(mid.x - c.distance / 2, mid.y - c.distance / 2 * 0);
    Move(mid.x - c.distance, mid.y);
    EXPECT_EQ(RVevoMapDragState::Get().pressedConnection == nullptr, c.pans);
    if (c.pans) Move(mid.x - c.distance - 60, mid.y - 30);
    Release(mid.x - c.distance - (c.pans ? 60 : 0), mid.y - (c.pans ? 30 : 0));
    RVevoMapDragState::Get().pressedConnection = nullptr;
    const bool scrolled = canvas->GetHorizontalScrollPosition() != x0 ||
                          canvas->GetVerticalScrollPosition() != y0;
    EXPECT_EQ(scrolled, c.pans);
    if (c.pans) {
      // The map follows the pointer: dragged left and up, it scrolls right
      // and down.
      EXPECT_GT(canvas->GetHorizontalScrollPosition(), x0);
      EXPECT_GT(canvas->GetVerticalScrollPosition(), y0);
    }
    EXPECT_EQ(line->bHighlighted, !c.pans);
    EXPECT_FALSE(line->bPressed);
  }
}

TEST_F(LineInputTest, EachHandleOfEachLineTypeDragsItsPointAndIsOneUndoStep) {
  for (int type = 0; type <= 3; ++type) {
    std::vector<int> handles = {Handles::kOrigin, Handles::kTarget};
    if (type != 1) handles.push_back(Handles::kFirstBend);
    if (type == 0 || type == 3) handles.push_back(Handles::kSecondBend);
    for (int h : handles) {
      SCOPED_TRACE(std::string("type ") + std::to_string(type) + ", " + HandleName(h));
      RGUIVevoMapConnection* line = Line(type);
      EditPath(line);
      // The handles this type shows, and no other.
      for (int i = 0; i < Handles::kHandleCount; ++i) {
        const bool shown = i == Handles::kOrigin || i == Handles::kTarget ||
                           (i == Handles::kFirstBend && type != 1) ||
                           (i == Handles::kSecondBend && (type == 0 || type == 3));
        EXPECT_EQ(Handles::GetHandle(i)->IsVisible(), shown) << HandleName(i);
      }
      const PathValues before = ValuesOf(line);
      const std::vector<RPointF> drawnBefore = line->pathPoints;
      const int steps = editor->GetCount();
      const RPointF by{30, 20};

      const RRectF rest = Handles::GetHandle(h)->GetRect();
      const RPointF at = HandlePoint(line, h);
      Press(at.x, at.y);
      EXPECT_TRUE(Input::IsHandleDragActive(line));
      // Held down, the handle changes its look, not its place or size.
      EXPECT_EQ(Handles::GetHandle(h)->GetRect(), rest);
      EXPECT_TRUE(Handles::IsDragging(h));
      EXPECT_TRUE(line->bPressed);
      EXPECT_EQ(GetPressCapture(), line);
      EXPECT_TRUE(editor->bModified.load());
      EXPECT_FALSE(editor->pConnectionButtons[0]->bVisible);
      Move(at.x + by.x, at.y + by.y);
      Release(at.x + by.x, at.y + by.y);
      EXPECT_FALSE(Input::IsHandleDragActive(line));
      for (int i = 0; i < Handles::kHandleCount; ++i)
        EXPECT_GT(Handles::GetHandle(i)->GetRect().right - Handles::GetHandle(i)->GetRect().left,
                  40)
            << HandleName(i);
      EXPECT_FALSE(line->bPressed);
      EXPECT_FALSE(line->bActivated);
      line->Update();

      // One step, and the dragged point moved with the pointer.
      ASSERT_EQ(editor->GetCount(), steps + 1);
      EXPECT_EQ(editor->LastChangeCode(), 7050);
      const PathValues after = ValuesOf(line);
      EXPECT_NE(after, before);
      const size_t drawn = h == Handles::kOrigin   ? 0
                           : h == Handles::kTarget ? line->pathPoints.size() - 1
                           : h == Handles::kFirstBend ? 1
                                                      : 2;
      const RPointF moved = line->pathPoints[drawn];
      if (h == Handles::kFirstBend || h == Handles::kSecondBend) {
        // A bend goes exactly with the pointer.
        EXPECT_NEAR(moved.x, drawnBefore[drawn].x + by.x, 0.01f);
        EXPECT_NEAR(moved.y, drawnBefore[drawn].y + by.y, 0.01f);
      } else {
        // An end stays on its node: it follows the pointer along the side.
        EXPECT_NEAR(moved.y, drawnBefore[drawn].y + by.y, 0.01f);
        const RPointF& value = h == Handles::kOrigin ? after.origin : after.target;
        EXPECT_NEAR(value.x, by.x, 0.01f);
        EXPECT_NEAR(value.y, by.y, 0.01f);
      }

      ASSERT_TRUE(editor->Undo());
      EXPECT_EQ(ValuesOf(line), before);
      ASSERT_TRUE(editor->Redo());
      EXPECT_EQ(ValuesOf(line), after);
    }
  }
}

// Ctrl+Z and Ctrl+Y of a handle drag leave the line as a tap on it and its
// path button do: selected, its handles on it, its buttons away, a handle
// ready to be taken again; a line that held that place lets go first.
TEST_F(LineInputTest, UndoAndRedoOfAHandleDragLeaveTheLineInPathEditing) {
  RGUIVevoMapConnection* line = Line(0);
  RGUIVevoMapConnection* other = SecondLine(line, {700, 100});
  EditPath(line);
  const PathValues before = ValuesOf(line);
  DragHandle(line, Handles::kFirstBend, {30, 20});
  const PathValues after = ValuesOf(line);
  ASSERT_NE(after, before);
  struct Step {
    const char* name;
    uint32_t key;
    PathValues want;
  };
  for (const Step& step : {Step{"Ctrl+Z", 90, before}, Step{"Ctrl+Y", 89, after}}) {
    SCOPED_TRACE(step.name);
    EditPath(other);
    ASSERT_EQ(Handles::GetOwner(), other);
    Key(step.key, true);
    EXPECT_EQ(ValuesOf(line), step.want);
    EXPECT_EQ(editor->pSelectedConnection, line);
    EXPECT_TRUE(line->bHighlighted);
    EXPECT_TRUE(line->bPathEditMode);
    EXPECT_FALSE(other->bHighlighted);
    EXPECT_FALSE(other->bPathEditMode);
    for (RGUIButton* b : editor->pConnectionButtons) EXPECT_FALSE(b->bVisible);
    ASSERT_TRUE(Handles::Exist());
    ASSERT_EQ(Handles::GetOwner(), line);
    line->Update();
    line->Tick();
    for (int h : {Handles::kOrigin, Handles::kTarget, Handles::kFirstBend, Handles::kSecondBend})
      EXPECT_TRUE(Handles::GetHandle(h)->IsVisible()) << HandleName(h);
  }
  // The handles answer at once: the next drag is the next step.
  const int steps = editor->GetCount();
  DragHandle(line, Handles::kSecondBend, {-20, 10});
  EXPECT_EQ(editor->GetCount(), steps + 1);
  EXPECT_EQ(editor->LastChangeCode(), 7050);
}

TEST_F(LineInputTest, ABendDraggedAfterAMovedEndGoesExactlyWithThePointer) {
  for (int type : {0, 2, 3}) {
    SCOPED_TRACE(type);
    RGUIVevoMapConnection* line = Line(type);
    EditPath(line);
    // The origin end moved down its node's side first.
    DragHandle(line, Handles::kOrigin, {0, 25});
    ASSERT_NEAR(line->ptUserAdjustedOrigin.y, 25, 0.01f);
    ASSERT_TRUE(line->vecUserAdjustedMidPts.empty());
    const RPointF bend = line->pathPoints[1];
    DragHandle(line, Handles::kFirstBend, {-20, 15});
    EXPECT_NEAR(line->pathPoints[1].x, bend.x - 20, 0.01f);
    EXPECT_NEAR(line->pathPoints[1].y, bend.y + 15, 0.01f);
  }
}

TEST_F(LineInputTest, AHandleLetGoWhereItWasTakenChangesNothingAndRecordsNothing) {
  for (int h : {Handles::kFirstBend, Handles::kSecondBend, Handles::kTarget}) {
    SCOPED_TRACE(HandleName(h));
    RGUIVevoMapConnection* line = Line(0);
    EditPath(line);
    const PathValues before = ValuesOf(line);
    const std::vector<RPointF> drawn = line->pathPoints;
    const int steps = editor->GetCount();
    DragHandle(line, h, {0, 0});
    EXPECT_EQ(editor->GetCount(), steps);
    EXPECT_EQ(ValuesOf(line), before);
    ASSERT_EQ(line->pathPoints.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_NEAR(line->pathPoints[i].x, drawn[i].x, 0.01f) << i;
      EXPECT_NEAR(line->pathPoints[i].y, drawn[i].y, 0.01f) << i;
    }
  }
}

TEST_F(LineInputTest, TheResetIsOfferedOnceAndPutsTheLineBackAsOneUndoStep) {
  RGUIVevoMapConnection* line = Line(0);
  EditPath(line);
  // A line as laid out: no offer until a handle is taken.
  EXPECT_TRUE(OpenBars().empty());
  DragHandle(line, Handles::kFirstBend, {20, -30});
  ASSERT_EQ(OpenBars().size(), 1u);
  DragHandle(line, Handles::kTarget, {0, 30});
  DragHandle(line, Handles::kSecondBend, {-10, 10});
  // Each handle press while the offer shows adds none.
  std::vector<RGUIActionBar*> bars = OpenBars();
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(std::u16string(bars[0]->pMessage->GetText()), u"Click to reset the line.");
  RGUIButton* reset = bars[0]->pButtons[0];
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(std::u16string(reset->GetText()), u"Reset");
  const PathValues adjusted = ValuesOf(line);
  ASSERT_EQ(adjusted.mids.size(), 2u);
  const int steps = editor->GetCount();

  // The offer's button, as the bar sends it.
  ASSERT_TRUE(RInput::SendMessageFrom(reset->commandReceiver, reset->iCommandId, reset));
  EXPECT_EQ(ValuesOf(line), PathValues{});
  EXPECT_EQ(editor->GetCount(), steps + 1);
  EXPECT_EQ(editor->LastChangeCode(), 7050);
  EXPECT_TRUE(OpenBars().empty());
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(ValuesOf(line), adjusted);
  line->Update();

  // Path editing switched on again for the adjusted line offers the reset
  // at once; a handle press then adds no second offer.
  Tap(line, Middle(line));
  ASSERT_FALSE(line->bPathEditMode);
  CloseAllActionBars();
  ASSERT_TRUE(OpenBars().empty());
  ASSERT_TRUE(Send(6076, editor->pConnectionButtons[4]));
  line->Tick();
  ASSERT_EQ(OpenBars().size(), 1u);
  DragHandle(line, Handles::kOrigin, {0, 10});
  EXPECT_EQ(OpenBars().size(), 1u);
  EXPECT_EQ(editor->LastChangeCode(), 7050);
}

TEST_F(LineInputTest, HitTestsOnTheLineAndBesideItAtTwoDpisAndTwoZooms) {
  struct Case {
    float dpi;
    float scale;
    RRectF origin;
  };
  const Case cases[] = {
      {150, 1, {0, 0, 800, 1200}},
      {150, 2, {40, 25, 800, 1200}},
      {300, 1, {0, 0, 800, 1200}},
      {300, 0.5f, {-30, 10, 800, 1200}},
  };
  RGUIVevoMapConnection* line = Line(1, {700, 300});
  const std::vector<RPointF>& pts = RVevoMapConnectionPaths::GetLineSprite(line, 0)->GetPoints();
  ASSERT_EQ(pts.size(), 2u);
  // A level line: a point d past its end along it is d away.
  ASSERT_NEAR(pts[0].y, pts[1].y, 0.01f);
  const RPointF end = pts[1];
  for (const Case& c : cases) {
    SetDpi(c.dpi, c.dpi);
    const float unit = c.dpi / 150;
    SCOPED_TRACE(std::to_string(c.dpi) + " dpi, scale " + std::to_string(c.scale));
    // Line units -> screen, as the canvas draws the line.
    auto screen = [&](RPointF q) {
      return RPointF{c.origin.left + (line->iRelativeX + q.x) / c.scale,
                     c.origin.top + (line->iRelativeY + q.y) / c.scale};
    };
    struct Probe {
      const char* name;
      // From the line's end (or its middle) along it, and down from it, in
      // scaled screen units.
      bool fromMiddle;
      float along, down;
      bool hit;
      // 1 picked at the distance, 0 not; -1 either, by zoom and DPI.
      int picked;
      float distance;
    };
    const Probe probes[] = {
        {"on the line", false, -50, 0, true, 1, 0},
        {"4 past its end", false, 4, 0, true, 1, 4},
        {"6 past its end", false, 6, 0, true, 0, 6},
        {"14 past its end", false, 14, 0, true, 0, 14},
        {"16 past its end", false, 16, 0, false, 0, 16},
        // Beside the middle of a long segment the distance is the one
        // across it, however long the segment.
        {"4 beside its middle", true, 0, 4, true, 1, 4},
        {"6 beside its middle", true, 0, 6, true, 0, 6},
        {"25 beside its middle", true, 0, 25, false, 0, 0},
    };
    for (const Probe& p : probes) {
      SCOPED_TRACE(p.name);
      const RPointF s0 =
          screen(p.fromMiddle ? RPointF{(pts[0].x + end.x) / 2, end.y} : end);
      const RPointF point{s0.x + p.along * unit, s0.y + p.down * unit};
      EXPECT_EQ(Input::HitTest(line, c.origin, c.scale, point), p.hit);
      float best = 100 * unit;
      const bool picked = Input::HitTestDistance(line, c.origin, c.scale, point, best);
      if (p.picked >= 0) {
        EXPECT_EQ(picked, p.picked == 1);
      }
      if (picked && p.picked == 1) {
        EXPECT_NEAR(best, p.distance * unit, 0.02f * unit);
      } else if (!picked) {
        EXPECT_EQ(best, 100 * unit);
      }
    }
  }
  SetDpi(150, 150);
  // A hidden line is never hit.
  const RPointF on{line->iRelativeX + end.x - 50, line->iRelativeY + end.y};
  ASSERT_TRUE(Input::HitTest(line, {0, 0, 800, 1200}, 1, on));
  line->SetVisible(false);
  EXPECT_FALSE(Input::HitTest(line, {0, 0, 800, 1200}, 1, on));
  float best = 100;
  EXPECT_FALSE(Input::HitTestDistance(line, {0, 0, 800, 1200}, 1, on, best));
}

// A laid-out line keeps its key points until first drawn near: its hit
// tests, its cells in the line index and its points answer exactly the
// same before and after its sprites are made, for every kind of line.
TEST_F(LineInputTest, HitTestsAnswerTheSameBeforeAndAfterTheLineSpritesAreMade) {
  struct Case {
    const char* name;
    int type, style, shapeOrigin, shapeTarget, layout;
  };
  const Case cases[] = {
      {"curve", 0, 0, 0, 0, 1},
      {"straight", 1, 0, 0, 0, 1},
      {"elbow", 2, 0, 0, 0, 1},
      {"rounded elbows, dashed", 3, 2, 0, 0, 1},
      {"curve with arrows", 0, 0, 7, 3, 1},
      {"straight, dotted, round ends", 1, 4, 5, 6, 1},
      {"tapering curve", 0, 9, 0, 2, 1},
      {"continuous list line", 3, 0, 0, 0, 9},
  };
  struct Answer {
    bool hit, picked;
    float best;
    bool operator==(const Answer&) const = default;
  };
  auto answers = [](RGUIVevoMapConnection* line, const std::vector<RPointF>& on) {
    std::vector<Answer> out;
    const RPointF offsets[] = {{0, 0}, {0, 3}, {0, -7}, {9, 4}, {0, 14}, {0, 30}, {-25, 0}};
    for (const float scale : {1.0f, 0.5f}) {
      const RRectF origin{0, 0, 800, 1200};
      for (const RPointF& q : on) {
        for (const RPointF& d : offsets) {
          const RPointF at{(line->iRelativeX + q.x) / scale + d.x,
                           (line->iRelativeY + q.y) / scale + d.y};
          Answer a{Input::HitTest(line, origin, scale, at), false, 100};
          a.picked = Input::HitTestDistance(line, origin, scale, at, a.best);
          out.push_back(a);
        }
      }
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapConnection* line = Line(c.type);
    line->style = c.style;
    line->eShapeOrigin = c.shapeOrigin;
    line->eShapeTarget = c.shapeTarget;
    line->eLayoutType = c.layout;
    line->Update();
    ASSERT_TRUE(RVevoMapConnectionPaths::AreLineSpritesPending(line));
    const std::vector<RPointF> kept = RVevoMapConnectionPaths::GetLinePoints(line);
    ASSERT_GE(kept.size(), 2u);
    // Probes along the line: some points of it, its ends among them.
    std::vector<RPointF> on;
    for (size_t i = 0; i < kept.size(); i += std::max<size_t>(1, kept.size() / 6))
      on.push_back(kept[i]);
    on.push_back(kept.back());
    const std::vector<Answer> before = answers(line, on);
    // The index lists the line's cells from the same points: a point of
    // the line far from its key points finds it.
    const RPointF probe = kept[kept.size() / 2];
    const float px = line->iRelativeX + probe.x, py = line->iRelativeY + probe.y;
    std::vector<RGUIVevoMapConnection*> found;
    ASSERT_TRUE(RVevoMapLineIndex::Query(editor, {py - 1, px - 1, py + 1, px + 1}, found));
    EXPECT_NE(std::find(found.begin(), found.end(), line), found.end());
    const RRectF bounds = line->pathState->rBounds;
    const RPointF middle = line->pathState->ptMiddle;
    // Some probes hit, some miss.
    int hits = 0;
    for (const Answer& a : before) hits += a.hit ? 1 : 0;
    EXPECT_GT(hits, 0);
    EXPECT_LT(hits, int(before.size()));

    RVevoMapConnectionPaths::MakeLineSprites(line);
    ASSERT_FALSE(RVevoMapConnectionPaths::AreLineSpritesPending(line));
    const RSpritePathAdvance* sprite = line->sprites[0].get();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetPoints(), kept);
    EXPECT_EQ(answers(line, on), before);
    // Built again now that they exist: the same path, bounds and middle.
    line->cColor = {1, 2, 3, 255};
    line->Update();
    EXPECT_EQ(line->sprites[0]->GetPoints(), kept);
    EXPECT_EQ(line->pathState->rBounds, bounds);
    EXPECT_EQ(line->pathState->ptMiddle, middle);
    EXPECT_EQ(line->sprites[0]->cLineColor.r, 1);
    for (int end : {1, 2}) {
      const int shape = end == 1 ? c.shapeOrigin : c.shapeTarget;
      const RSpritePathAdvance* s = line->sprites[end].get();
      EXPECT_EQ(s != nullptr && !s->GetPoints().empty(), shape != 0) << end;
    }
  }
}

// Sprites made late take the visibility and fades asked of the line while
// they waited, as sprites made at layout would have; a copy of a waiting
// line makes the same sprites.
TEST_F(LineInputTest, LineSpritesMadeLateTakeWhatWasAskedWhileTheyWaited) {
  struct Case {
    const char* name;
    std::function<void(RGUIVevoMapConnection*)> steps;
  };
  const Case cases[] = {
      {"nothing", [](RGUIVevoMapConnection*) {}},
      {"hidden", [](RGUIVevoMapConnection* l) { l->SetVisible(false); }},
      {"fade off", [](RGUIVevoMapConnection* l) { l->SetFade(false); }},
      {"fade off and on",
       [](RGUIVevoMapConnection* l) {
         l->SetFade(false);
         l->SetFade(true);
       }},
      {"hidden, fade off",
       [](RGUIVevoMapConnection* l) {
         l->SetVisible(false);
         l->SetFade(false);
       }},
  };
  struct State {
    bool visible, fade;
    uint8_t current, target;
    bool operator==(const State&) const = default;
  };
  auto stateOf = [](const RGUIVevoMapConnection* line) {
    const RSpritePathAdvance& s = *line->sprites[0];
    return State{s.IsVisible(), s.bFade, s.uCurrentAlpha, s.GetAlpha()};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapConnection* line = Line(0);
    RVevoMapConnectionPaths::MakeLineSprites(line);
    c.steps(line);
    const State atOnce = stateOf(line);
    line = Line(0);
    ASSERT_TRUE(RVevoMapConnectionPaths::AreLineSpritesPending(line));
    c.steps(line);
    RVevoMapConnectionPaths::MakeLineSprites(line);
    EXPECT_EQ(stateOf(line), atOnce);
    EXPECT_EQ(line->uSpriteFade, 0);
  }
  RGUIVevoMapConnection* line = Line(3);
  line->eShapeTarget = 7;
  line->Update();
  ASSERT_TRUE(RVevoMapConnectionPaths::AreLineSpritesPending(line));
  RGUIVevoMapConnection copy(true);
  copy.CopyFrom(*line);
  ASSERT_TRUE(RVevoMapConnectionPaths::AreLineSpritesPending(&copy));
  RVevoMapConnectionPaths::MakeLineSprites(&copy);
  RVevoMapConnectionPaths::MakeLineSprites(line);
  EXPECT_EQ(copy.sprites[0]->GetPoints(), line->sprites[0]->GetPoints());
  ASSERT_NE(copy.sprites[2], nullptr);
  EXPECT_EQ(copy.sprites[2]->GetPoints(), line->sprites[2]->GetPoints());
}

TEST_F(LineInputTest, OfTwoLinesEquallyNearTheFirstTestedKeepsThePick) {
  RGUIVevoMapNode* top = Node(100, 300, 200, 100);
  top->eSubNodeLayout = 0;
  Node(700, 100, 200, 100, top);
  Node(700, 500, 200, 100, top);
  RGUIVevoMapConnection* lines[2] = {top->connections.at(0), top->connections.at(1)};
  for (RGUIVevoMapConnection* line : lines) {
    line->type = 1;
    line->epParent = 4;
    line->epChild = 3;
    line->InvalidateAll(false);
    line->Update();
  }
  // Both start at the root's right side; a little below it the lower line
  // is nearer.
  const RPointF start{300, 350};
  struct Case {
    const char* name;
    RPointF point;
    int firstTested;
    int picked;
  };
  const Case cases[] = {
      {"tie, upper first", start, 0, 0},
      {"tie, lower first", start, 1, 1},
      {"nearer the lower, upper first", {start.x + 20, start.y + 8}, 0, 1},
      {"nearer the lower, lower first", {start.x + 20, start.y + 8}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float best = 100;
    int picked = -1;
    for (int k : {c.firstTested, 1 - c.firstTested}) {
      if (Input::HitTestDistance(lines[k], {0, 0, 800, 1200}, 1, c.point, best)) picked = k;
    }
    EXPECT_EQ(picked, c.picked);
    EXPECT_LT(best, 5);
  }
}

}  // namespace
