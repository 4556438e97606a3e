// Where the floating tool bars go: the node buttons on a large and a small
// node; the corner bars around the node with their corner size (and its
// fallback on a narrow screen); two bars that overlap moved apart by the
// room on either side; bars held inside the editor at all four edges; the
// bars hidden while the canvas is drag-scrolled far or the node is out of
// view; view mode placing only the two buttons; a node's notes badge and
// count button placed by its layout pass; the content bar's height and
// its place inside the canvas.
#include <functional>
#include <string>
#include <vector>

#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/widgets/RGUIButtonSliderCombo.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/editor/RVevoMapNodeToolBar.h"
#include "vevomap/editor/RVevoMapToolBarPlacement.h"
#include "ToolBarTestSupport.h"

namespace {

using Place = RVevoMapToolBarPlacement;

class ToolBarPlacementTest : public EditorScreenTest {
 protected:
  // The selected node with its bars built and opened.
  RGUIVevoMapNode* Selected(float x, float y, float w, float h) {
    RGUIVevoMapNode* node = Node(x, y, w, h);
    Select(node);
    RVevoMapNodeToolBar::BuildNodeToolBar(editor, node);
    return node;
  }
  // Open bars of a given size with the extents of the last resizing call,
  // as a call without resizing finds them.
  void GiveBars(RPointF inner1, RPointF size1, RPointF inner2, RPointF size2, float corner) {
    for (RGUICornerToolBar* bar : {bar1, bar2}) {
      bar->SetExpanded(true);
      bar->SetCornerSize(corner);
    }
    editor->ptCornerInner1 = inner1;
    editor->ptCornerInner2 = inner2;
    bar1->SetSize(size1.x, size1.y);
    bar2->SetSize(size2.x, size2.y);
  }
  static RPointF At(const RGUIControl* c) { return {c->iRelativeX, c->iRelativeY}; }
};

// Large node: the buttons on its lower corners; small node: they meet at
// its centre.
TEST_F(ToolBarPlacementTest, NodeButtonsOnTheCornersOrAtTheCentre) {
  struct Case {
    const char* name;
    float x, y, w, h;
    RPointF edit, collapse;
  };
  const float B = DpiScaleY(46);
  const Case cases[] = {
      {"large", 300, 300, 200, 100, {300 - B / 2, 400 - B / 2}, {500 - B / 2, 400 - B / 2}},
      {"small", 300, 300, 30, 20, {315 - B, 310}, {315, 310}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Away from the bars' arms.
    RGUIVevoMapNode* node = Node(c.x, c.y, c.w, c.h);
    Select(node);
    for (RGUICornerToolBar* bar : {bar1, bar2}) bar->SetExpanded(false);
    editor->EnterViewMode();
    Select(node);
    Place::PlaceNodeToolBar(editor, true);
    EXPECT_FLOAT_EQ(editor->pNodeEditButton->iWidth, B);
    EXPECT_FLOAT_EQ(editor->pCollapseButton->iHeight, B);
    EXPECT_FLOAT_EQ(At(editor->pNodeEditButton).x, c.edit.x);
    EXPECT_FLOAT_EQ(At(editor->pNodeEditButton).y, c.edit.y);
    EXPECT_FLOAT_EQ(At(editor->pCollapseButton).x, c.collapse.x);
    EXPECT_FLOAT_EQ(At(editor->pCollapseButton).y, c.collapse.y);
    editor->EnterEditMode();
  }
}

// With the bars closed only view mode places the buttons; the bars stay.
TEST_F(ToolBarPlacementTest, ClosedBarsLeaveOnlyViewModeToPlaceTheButtons) {
  for (const bool edit : {true, false}) {
    SCOPED_TRACE(edit);
    RGUIVevoMapNode* node = Node(300, 300, 200, 100);
    if (edit)
      editor->EnterEditMode();
    else
      editor->EnterViewMode();
    Select(node);
    for (RGUIControl* c : std::vector<RGUIControl*>{bar1, bar2, editor->pNodeEditButton,
                                                    editor->pCollapseButton})
      c->SetPosition(-999, -999);
    Place::PlaceNodeToolBar(editor, true);
    EXPECT_EQ(At(bar1).x, -999);
    EXPECT_EQ(At(bar2).y, -999);
    EXPECT_EQ(At(editor->pNodeEditButton).x == -999, edit);
    EXPECT_EQ(At(editor->pCollapseButton).x == -999, edit);
  }
}

// The horizontal arms lie g above and below the node, the upright ones g
// beside it; a screen too small for the bars at corner 60 gets 50 with
// labels, without labels the corner stays 40.
TEST_F(ToolBarPlacementTest, CornerBarsAroundTheNodeWithTheCornerSizeAndItsFallback) {
  struct Case {
    const char* name;
    bool labels;
    bool narrow;
    float corner;
  };
  const Case cases[] = {
      {"labels", true, false, DpiScaleY(60)},
      {"labels, narrow screen", true, true, DpiScaleY(50)},
      {"no labels", false, false, DpiScaleY(40)},
      {"no labels, narrow screen", false, true, DpiScaleY(40)},
  };
  const float g = DpiScaleY(20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RSettings::SetBool(u"App", u"UI", u"bShowToolbarText", c.labels);
    SetScreenRect({0, 0, kHeight, kWidth});
    // Large enough for the bars to pass each other.
    Selected(350, 250, 500, 300);
    if (c.narrow) {
      // Just too narrow for corner 60 (or 40): the widest bar plus two
      // corners one unit over the screen.
      const float wide = std::max(editor->ptCornerExtent1.x, editor->ptCornerExtent2.x);
      const float first = bar1->GetCornerSize();
      SetScreenRect({0, 0, kHeight, wide + 2 * first - 1});
      Place::PlaceNodeToolBar(editor, true);
    }
    const float C = bar1->GetCornerSize();
    EXPECT_FLOAT_EQ(C, c.corner);
    EXPECT_FLOAT_EQ(bar2->GetCornerSize(), c.corner);
    EXPECT_EQ(editor->ptCornerExtent1, bar1->GetExtentWithCorner());
    EXPECT_EQ(editor->ptCornerInner2, bar2->GetExtentWithoutCorner());
    // The bars' own layout ran: the arms are C thick.
    EXPECT_FLOAT_EQ(bar1->GetHorizontalBar()->iHeight, C);
    EXPECT_FLOAT_EQ(bar2->GetVerticalBar()->iWidth, C);
    EXPECT_FLOAT_EQ(At(bar1).y, 250 - g - C);
    EXPECT_FLOAT_EQ(At(bar1).x + editor->ptCornerInner1.x, 850 + g);
    EXPECT_FLOAT_EQ(At(bar2).x, 350 - g - C);
    EXPECT_FLOAT_EQ(At(bar2).y + editor->ptCornerInner2.y, 550 + g);

    // A later call without resizing puts the bars in the same places.
    const RPointF p1 = At(bar1);
    const RPointF p2 = At(bar2);
    bar1->SetPosition(0, 0);
    bar2->SetPosition(0, 0);
    Place::PlaceNodeToolBar(editor, false);
    EXPECT_EQ(At(bar1), p1);
    EXPECT_EQ(At(bar2), p2);
  }
}

// Overlapping bars by 30 move apart: 15 each with room on both sides,
// otherwise the tight side's room and the rest the other way.
TEST_F(ToolBarPlacementTest, OverlappingBarsMoveApartByTheRoomOnEachSide) {
  struct Case {
    const char* name;
    bool horizontal;
    float node;        // x (horizontal) or y of the node, 100 x 100
    float canvasSize;  // canvas width or height
    float bar1At, bar2At;
  };
  // With extents of 100 and corner 60: horizontally bar 1 starts at
  // node x + 20, bar 2 at node x - 80; bars of 100 and 170 wide overlap by
  // 30. Vertically bar 1 is 170 high and bar 2 100: 30 again.
  const Case cases[] = {
      {"15 left, 15 right", true, 95, 230, 130, 0},
      {"100 left, 5 right", true, 180, 305, 205, 75},
      {"5 left, plenty right", true, 85, 600, 130, 0},
      {"15 above, 15 below", false, 95, 190, 0, 130},
      {"100 above, 5 below", false, 180, 265, 75, 205},
      {"5 above, plenty below", false, 85, 500, 0, 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editor->pNavigationBar->SetSize(kWidth, 40);
    canvas->SetSize(c.horizontal ? c.canvasSize : kWidth, c.horizontal ? kHeight : c.canvasSize);
    canvas->Update();
    RGUIVevoMapNode* node =
        c.horizontal ? Node(c.node, 300, 100, 100) : Node(300, c.node, 100, 100);
    Select(node);
    if (c.horizontal)
      GiveBars({100, 100}, {100, 100}, {100, 100}, {170, 100}, 60);
    else
      GiveBars({100, 100}, {100, 170}, {100, 100}, {100, 100}, 60);
    Place::PlaceNodeToolBar(editor, false);
    if (c.horizontal) {
      EXPECT_FLOAT_EQ(At(bar1).x, c.bar1At);
      EXPECT_FLOAT_EQ(At(bar2).x, c.bar2At);
      EXPECT_FLOAT_EQ(At(bar1).y, 300 - 80);
      EXPECT_FLOAT_EQ(At(bar2).y, 320);
    } else {
      EXPECT_FLOAT_EQ(At(bar1).y, c.bar1At);
      EXPECT_FLOAT_EQ(At(bar2).y, c.bar2At);
      EXPECT_FLOAT_EQ(At(bar1).x, 320);
      EXPECT_FLOAT_EQ(At(bar2).x, 300 - 80);
    }
  }
}

TEST_F(ToolBarPlacementTest, BarsStayInsideTheEditorAtAllFourEdges) {
  struct Case {
    const char* name;
    float x, y;
    RPointF bar1, bar2;
  };
  // Node 100 x 100, extents 100, bars 100 x 100, corner 60.
  const Case cases[] = {
      {"left", 30, 300, {50, 220}, {0, 320}},
      {"top", 400, 30, {420, 0}, {320, 50}},
      {"right", 1150, 300, {kWidth - 100, 220}, {1070, 320}},
      {"bottom", 400, 700, {420, 620}, {320, kHeight - 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* node = Node(c.x, c.y, 100, 100);
    Select(node);
    GiveBars({100, 100}, {100, 100}, {100, 100}, {100, 100}, 60);
    Place::PlaceNodeToolBar(editor, false);
    EXPECT_EQ(At(bar1), c.bar1);
    EXPECT_EQ(At(bar2), c.bar2);
  }
}

// The buttons keep off the arms of the bars they sit in.
TEST_F(ToolBarPlacementTest, ButtonsKeepOffTheBarsArms) {
  RGUIVevoMapNode* node = Node(400, 300, 100, 100);
  Select(node);
  // Bar 2 reaches over the node's lower left corner, bar 1 over its lower
  // right one.
  GiveBars({100, 100}, {300, 300}, {100, 100}, {300, 300}, 60);
  bar2->GetVerticalBar()->SetSize(60, 200);
  bar2->GetHorizontalBar()->SetSize(240, 60);
  bar1->GetVerticalBar()->SetSize(60, 200);
  Place::PlaceNodeToolBar(editor, false);
  const RRectF r2 = bar2->GetScreenRect(true, false);
  const RRectF r1 = bar1->GetScreenRect(true, false);
  const RRectF edit = editor->pNodeEditButton->GetScreenRect(true, false);
  const RRectF collapse = editor->pCollapseButton->GetScreenRect(true, false);
  EXPECT_GE(edit.left, r2.left + 60 - 0.01f);
  EXPECT_LE(edit.bottom, r2.bottom - 60 + 0.01f);
  EXPECT_LE(collapse.right, r1.right - 60 + 0.01f);
  EXPECT_LE(collapse.bottom, r1.bottom + 0.01f);
}

// Drag-scrolling the canvas by more than DpiScaleY(50), or a node out of
// view, hides the node tool bar instead of placing it.
TEST_F(ToolBarPlacementTest, HiddenWhileDragScrolledFarOrOutOfView) {
  struct Case {
    const char* name;
    float nodeX;
    float drag;  // pointer travel, 0 for none
    bool hidden;
  };
  const Case cases[] = {
      {"in view", 400, 0, false},
      {"dragged a little", 400, 30, false},
      {"dragged far", 400, 80, true},
      {"out of view", 5000, 0, true},
  };
  // A map larger than the view: the canvas scrolls.
  Node(3000, 3000, 100, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* node = Node(c.nodeX, 300, 100, 100);
    Select(node);
    GiveBars({100, 100}, {100, 100}, {100, 100}, {100, 100}, 60);
    bar1->SetPosition(-999, -999);
    if (c.drag > 0) {
      RouteInputTo(canvas);
      Press(900, 600);
      Move(900 - c.drag, 600);
    }
    Place::PlaceNodeToolBar(editor, false);
    if (c.drag > 0) Release(900 - c.drag, 600);
    EXPECT_EQ(At(bar1).x == -999, c.hidden);
    // The hide is the selection's: it closes the bars.
    EXPECT_EQ(!bar1->IsExpanded(), c.hidden);
  }
}

// The layout pass places the node's own buttons: the badge over the top
// left corner, the count button on the side away from the parent; buttons
// are made only for a node that shows them.
TEST_F(ToolBarPlacementTest, TheNodesNotesBadgeAndCountButtonFromItsLayoutPass) {
  struct Case {
    const char* name;
    bool subNode;
    float x;  // of the node; its parent stands at 500
    bool notes;
    bool collapsed;
    bool left;
  };
  const Case cases[] = {
      {"root, collapsed", false, 500, false, true, false},
      {"right of its parent", true, 800, true, true, false},
      {"left of its parent", true, 200, false, true, true},
      {"notes only", true, 800, true, false, false},
      {"neither", true, 800, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* parent = Node(500, 300, 100, 60);
    RGUIVevoMapNode* node = c.subNode ? Node(c.x, 300, 120, 60, parent) : parent;
    for (int i = 0; i < 3; ++i) Node(c.x + 300, 100 + 100 * i, 50, 30, node);
    if (c.collapsed) node->Collapse();
    node->sNotes = c.notes ? u"Remember" : u"";
    node->Update();
    RGUIButton* notes = node->FindNotesButton();
    RGUIButton* count = node->FindSecondButton();
    ASSERT_EQ(notes != nullptr, c.notes);
    ASSERT_EQ(count != nullptr, c.collapsed);
    if (notes) {
      EXPECT_EQ(At(notes), (RPointF{-20, -40 / 1.5f}));
      EXPECT_FLOAT_EQ(notes->iWidth, 40);
    }
    if (!count) continue;
    EXPECT_FLOAT_EQ(count->iWidth, 50);
    EXPECT_FLOAT_EQ(count->iHeight, 50);
    const float x = c.left ? -50 / 1.5f : node->iWidth - 50 / 3.0f;
    EXPECT_EQ(At(count), (RPointF{x, node->iHeight / 2 - 25}));
    EXPECT_EQ(std::u16string(count->GetText()), u"+3");
    EXPECT_FLOAT_EQ(count->GetTextHeight(), 20);
  }
}

// The content bar: 50 high for texts and pictures, 60 for other content,
// 40 without labels; centred under the child and held inside the canvas;
// the two side buttons above the child, the text editor button left of the
// text size button.
TEST_F(ToolBarPlacementTest, ContentBarHeightAndPlaceInsideTheCanvas) {
  enum Across { kCentred, kLeftEdge, kRightEdge };
  struct Case {
    const char* name;
    std::function<RGUIControl*()> content;
    bool labels;
    float height;
    float childX, childY;  // in the node at (100, 100)
    Across across;
    bool atBottom;
  };
  auto picture = [] { return new RGUIImageView(true); };
  const Case cases[] = {
      {"picture", picture, true, DpiScaleY(50), 400, 200, kCentred, false},
      {"text", [] { return new RGUIEditTextMultiline(true); }, true, DpiScaleY(50), 400, 200,
       kCentred, false},
      {"check box", [] { return new RGUICheckBox(true); }, true, DpiScaleY(60), 400, 200, kCentred,
       false},
      {"picture without labels", picture, false, DpiScaleY(40), 400, 200, kCentred, false},
      {"at the left edge", picture, true, DpiScaleY(50), -100, 200, kLeftEdge, false},
      {"at the right edge", picture, true, DpiScaleY(50), 1050, 200, kRightEdge, false},
      {"at the bottom", picture, true, DpiScaleY(50), 400, 650, kCentred, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RSettings::SetBool(u"App", u"UI", u"bShowToolbarText", c.labels);
    RGUIVevoMapNode* node = Node(100, 100, 100, 100);
    auto* child = new RGUIVevoMapNodeChild(c.content(), editor, true);
    node->AddChild(child);
    child->ApplyParentRelationship(1);
    child->SetPosition(c.childX, c.childY);
    child->SetSize(100, 40);
    editor->pSelectedChild = child;
    editor->bContentToolBarShown = true;
    RGUIToolBar* bar = editor->pContentToolBar;
    bar->ClearItems();
    for (int i = 0; i < 3; ++i)
      bar->InsertItem(u"", u"Item", 4000 + i, editor, true, true, u"", u"", -1);
    RGUIControl* size = editor->pTextSizeButton;
    RGUIControl* more = editor->pTextEditorButton;
    size->SetSize(46, 46);
    more->SetSize(46, 46);
    Place::PlaceContentToolBar(editor, true, false);
    EXPECT_FLOAT_EQ(bar->iHeight, c.height);
    switch (c.across) {
      case kCentred:
        EXPECT_FLOAT_EQ(bar->iRelativeX + bar->iWidth / 2, 100 + c.childX + 50);
        break;
      case kLeftEdge:
        EXPECT_FLOAT_EQ(bar->iRelativeX, 0);
        break;
      case kRightEdge:
        EXPECT_FLOAT_EQ(bar->iRelativeX, kWidth - bar->iWidth);
        break;
    }
    EXPECT_FLOAT_EQ(bar->iRelativeY, c.atBottom ? kHeight - c.height
                                                : 100 + c.childY + 40 + 2 * DpiScaleY(20));
    EXPECT_LE(size->iRelativeY + size->iHeight, 100 + c.childY);
    EXPECT_LE(more->iRelativeY + more->iHeight, 100 + c.childY);
    if (c.across == kCentred) {
      EXPECT_FLOAT_EQ(size->iRelativeX, 100 + c.childX + 100 + DpiScaleX(20));
      EXPECT_FLOAT_EQ(more->iRelativeX + more->iWidth, size->iRelativeX);
    }
  }
}

}  // namespace
