/*
 * Turns the geometry of the selected node or content item into positions for the floating controls
 * around it. Screen coordinates are read first and the editor's own screen origin is subtracted,
 * which gives the positions that are set. Wanted positions come first, then overlaps are resolved,
 * then edges are enforced, so a later step overrides an earlier one. The corner bar measurements
 * are kept in the editor: a call with resize stores them, and calls without it reuse them while
 * the node moves, so a resizing call has to come first.
 */
#include "vevomap/editor/RVevoMapToolBarPlacement.h"

#include <algorithm>
#include <cmath>

#include "foundation/RSettings.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIButtonSliderCombo.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "gui/widgets/RGUIToolBar.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapSelection.h"

namespace {

constexpr int kEditTextType = 13;
constexpr int kImageViewType = 15;
constexpr int kEditMultilineType = 42;

// The editor holds plain pointers that can outlast their controls, so the registry is asked before
// anything is read through one.
bool Alive(const RGUIControl* control, int type = kAnyControlType) {
  return control && IsControlAlive(control, type);
}

bool ShowsToolbarText() { return RSettings::GetBool(u"App", u"UI", u"bShowToolbarText", true); }

float Width(const RRectF& r) { return r.right - r.left; }
float Height(const RRectF& r) { return r.bottom - r.top; }

// Moves the pair apart along one axis by the overlap (a negative value),
// half each way while both sides have room, otherwise as far as the
// tighter side allows and the rest the other way. `first` moves towards
// the larger coordinates.
void Separate(float overlap, float roomBefore, float roomAfter, float& first, float& second) {
  // Zero or more means the pair already has a gap, and both stay put.
  if (overlap >= 0) return;
  const float half = std::fabs(overlap) / 2;
  // With an overlap of -30 and 100 of room on both sides, each moves 15.
  if (half < roomBefore && half < roomAfter) {
    second -= half;
    first += half;
  } else if (roomAfter <= roomBefore) {
    // With an overlap of -30, 40 of room before and 10 after, first moves 10 and second 20. The
    // two moves add up to the full overlap even if second then passes its edge; KeepInside pulls
    // it back later.
    first += roomAfter;
    second -= 2 * half - roomAfter;
  } else {
    second -= roomBefore;
    first += 2 * half - roomBefore;
  }
}

void KeepInside(RGUIControl* bar, float& x, float& y, float W, float H) {
  // The far edge is tested last and wins: a bar 500 wide in a width of 400 ends at x = -100, with
  // its right end visible and its left end cut off.
  if (x < 0) x = 0;
  if (x + bar->iWidth > W) x = W - bar->iWidth;
  if (y < 0) y = 0;
  if (y + bar->iHeight > H) y = H - bar->iHeight;
}

}  // namespace

// Nothing goes into the table: the editor's own parts call these.
void RVevoMapToolBarPlacement::Install(RVevoMapEditorUi::Table& /*t*/) {}

// Places the edit and collapse buttons from the node alone, then the two corner bars around the
// node, and finally nudges the buttons away from where the bars ended up.
void RVevoMapToolBarPlacement::PlaceNodeToolBar(RGUIVevoMapEditor* editor, bool resize) {
  if (!editor || !editor->bInteractive) return;
  RGUIVevoMapNode* node = editor->pSelectedNode;
  if (!Alive(node, RGUIVevoMapNode::kType)) return;
  RGUIPanel* canvas = editor->GetCanvas();
  if (!Alive(canvas)) return;
  // Either button may be absent and is then skipped, whereas a missing corner bar ends the
  // placement further down.
  RGUIButton* edit = Alive(editor->pNodeEditButton) ? editor->pNodeEditButton : nullptr;
  RGUIButton* collapse = Alive(editor->pCollapseButton) ? editor->pCollapseButton : nullptr;

  const float z = canvas->GetZoomValue();
  const RPointF at = node->GetScreenPosition();
  const float x = at.x;
  const float y = at.y;
  // The zoom value divides: a node 200 wide at zoom 2 covers 100 on screen. The screen position
  // needs no such conversion.
  const float w = node->iWidth / z;
  const float h = node->iHeight / z;
  const float cx = x + w / 2;
  const float cy = y + h / 2;
  const float B = DpiScaleY(46);
  // On a large node the buttons sit on its lower corners; on a small one
  // they meet at its centre.
  const RPointF E = editor->GetScreenPosition();
  // With B = 46, a node 200 high puts the button's top at y + 177, centred on the lower edge; one
  // 30 high gives y + 15, the node's centre. The switch comes at h = B.
  const float by = std::max(y + h - B / 2, cy) - E.y;
  // For a node 30 wide the edit button starts at x - 31 and ends at the centre, x + 15, exactly
  // where the collapse button starts, so the two touch without overlapping.
  const float editX = std::min(x - B / 2, cx - B) - E.x;
  const float collapseX = std::max(x + w - B / 2, cx) - E.x;
  auto placeButtons = [&](bool sized) {
    for (auto [button, bx] : {std::pair{edit, editX}, std::pair{collapse, collapseX}}) {
      if (!button) continue;
      if (sized) button->SetSize(B, B);
      button->SetPosition(bx, by);
    }
  };

  RGUICornerToolBar* bar1 = editor->pCornerBar1;
  RGUICornerToolBar* bar2 = editor->pCornerBar2;
  if (!Alive(bar1, RGUICornerToolBar::kType) || !Alive(bar2, RGUICornerToolBar::kType)) return;
  // While the bars are collapsed the buttons are sized whatever resize says, and in edit mode they
  // are left where they are.
  if (!bar1->IsExpanded()) {
    if (editor->IsEditMode()) return;
    placeButtons(true);
    if (edit) edit->Update();
    if (collapse) collapse->Update();
    return;
  }

  const bool dragScrolled =
      canvas->IsScrollDragging() && canvas->GetDragDistance() > DpiScaleY(50);
  // A drag of up to 50 scaled units still carries the bars along; beyond that, or once the node
  // leaves the view, they are hidden instead of placed.
  if (dragScrolled || !canvas->IsChildInView(node)) {
    RVevoMapSelection::HideNodeToolBar(editor);
    return;
  }
  // Has to come before the correction at the end, which starts from the buttons' current relative
  // positions.
  placeButtons(resize);

  const bool withText = ShowsToolbarText();
  float C = withText ? DpiScaleY(60) : DpiScaleY(40);
  if (resize) {
    // The extents depend on the corner size, so both bars get it before they are measured.
    auto measure = [&] {
      bar1->SetCornerSize(C);
      bar2->SetCornerSize(C);
      editor->ptCornerExtent1 = bar1->GetExtentWithCorner();
      editor->ptCornerExtent2 = bar2->GetExtentWithCorner();
    };
    measure();
    // References into the editor, not copies: after a second measure() they show the new extents.
    const RPointF& X1 = editor->ptCornerExtent1;
    const RPointF& X2 = editor->ptCornerExtent2;
    const float sw = GetScreenWidth();
    const float sh = GetScreenHeight();
    // Each extent must leave two corner sizes free. At scale 1 with text, an extent of 300 needs
    // 420, so a screen 400 wide falls back to a corner of 50. Without text the corner stays at 40.
    if (X1.x + 2 * C > sw || X2.x + 2 * C > sw || X1.y + 2 * C > sh || X2.y + 2 * C > sh) {
      C = withText ? DpiScaleY(50) : DpiScaleY(40);
      measure();
    }
    // Read only after the corner size is final, since the placement below and later calls without
    // resize build on these values.
    editor->ptCornerInner1 = bar1->GetExtentWithoutCorner();
    editor->ptCornerInner2 = bar2->GetExtentWithoutCorner();
    bar1->SetSize(X1.x, X1.y);
    bar2->SetSize(X2.x, X2.y);
  } else {
    // The corner the last resizing call gave the bars (it may have fallen
    // back to a smaller one), so the bars stay where that call put them.
    C = bar1->GetCornerSize();
  }
  const RPointF& Y1 = editor->ptCornerInner1;
  const RPointF& Y2 = editor->ptCornerInner2;

  const float g = DpiScaleY(20);
  // Bar 1 lies above and to the right of the node, bar 2 below and to the left, each g away. For a
  // node from 300 to 400, g = 20 and an inner width of 250, x1 is 170, so the inner part ends at
  // 420.
  float x1 = (x + w) - (Y1.x - g) - E.x;
  float y1 = y - (g + C) - E.y;
  float x2 = x - (g + C) - E.x;
  float y2 = (y + h) - (Y2.y - g) - E.y;

  const float w1 = bar1->iWidth;
  const float h1 = bar1->iHeight;
  const float w2 = bar2->iWidth;
  const float h2 = bar2->iHeight;
  // Negative when the bars collide. With x1 = 170, w1 = 300, C = 60, x2 = 220 and w2 = 210, the
  // terms are 10 and -20; given enough room, bar 1 then moves 10 right and bar 2 10 left.
  const float dx = std::min(x1 - (x2 - C), (x1 + w1 - C) - (x2 + w2));
  Separate(dx, x2, canvas->iWidth - (x1 + w1), x1, x2);
  const float navigationHeight =
      Alive(editor->pNavigationBar) ? editor->pNavigationBar->iHeight : 0.0f;
  const float dy = std::min(y2 - (y1 - C), (y2 + h2 - C) - (y1 + h1));
  // The arguments swap roles here: bar 2 is the lower one, so it moves down and bar 1 up.
  Separate(dy, y1, (navigationHeight + canvas->iHeight) - (y2 + h2), y2, y1);

  const RRectF screen = editor->GetScreenRect(true, false);
  // Runs after the separation, so staying inside the editor outranks keeping the bars apart.
  KeepInside(bar2, x2, y2, Width(screen), Height(screen));
  KeepInside(bar1, x1, y1, Width(screen), Height(screen));
  bar1->SetPosition(x1, y1);
  bar2->SetPosition(x2, y2);

  // The buttons stay off the arms.
  if (edit) {
    // The bars' rectangles are valid for this only once their positions are set. Screen and
    // relative coordinates mix here because only differences are carried over: a left side at 40
    // against an arm ending at 55 adds 15.
    const RRectF R2 = bar2->GetScreenRect(true, false);
    const RRectF P = edit->GetScreenRect(true, false);
    float ex = edit->iRelativeX;
    float ey = edit->iRelativeY;
    const float armLeft = R2.left + bar2->GetVerticalBar()->GetPreferredWidth();
    if (P.left < armLeft) ex += armLeft - P.left;
    const float armTop = R2.bottom - bar2->GetHorizontalBar()->GetPreferredHeight();
    if (P.bottom > armTop) ey -= P.bottom - armTop;
    edit->SetPosition(ex, ey);
  }
  if (collapse) {
    const RRectF R1 = bar1->GetScreenRect(true, false);
    const RRectF Q = collapse->GetScreenRect(true, false);
    float qx = collapse->iRelativeX;
    float qy = collapse->iRelativeY;
    const float armRight = R1.right - bar1->GetVerticalBar()->GetPreferredWidth();
    if (Q.right > armRight) qx -= Q.right - armRight;
    // Downwards the limit is the bar's own lower end, not an arm's thickness as for the edit
    // button.
    if (Q.bottom > R1.bottom) qy -= Q.bottom - R1.bottom;
    collapse->SetPosition(qx, qy);
  }

  if (resize) {
    bar1->Update();
    bar2->Update();
    if (edit) edit->Update();
    if (Alive(editor->pMainMenuButton)) editor->pMainMenuButton->Update();
    if (collapse) collapse->Update();
  }
}

void RVevoMapToolBarPlacement::PlaceContentToolBar(RGUIVevoMapEditor* editor, bool resizeBar,
                                                   bool placeSideButtons) {
  if (!editor || !editor->bInteractive || !editor->bContentToolBarShown) return;
  RGUIVevoMapNodeChild* child = editor->pSelectedChild;
  if (!Alive(child, RGUIVevoMapNodeChild::kType)) return;
  RGUIPanel* canvas = editor->GetCanvas();
  RGUIToolBar* bar = editor->pContentToolBar;
  if (!Alive(canvas) || !Alive(bar)) return;

  const bool withText = ShowsToolbarText();
  const int type = child->GetContentType();
  const bool textOrImage =
      type == kEditTextType || type == kEditMultilineType || type == kImageViewType;
  // With text shown, text and image items get a bar 50 high and other types 60. The clamps below
  // use H even when the bar is not resized.
  const float H = !withText ? DpiScaleY(40) : (textOrImage ? DpiScaleY(50) : DpiScaleY(60));

  const RPointF E = editor->GetScreenPosition();
  const RRectF R = child->GetTargetScreenRect(true, false);
  const float top = R.top - E.y;
  const float left = R.left - E.x;
  const float bottom = R.bottom - E.y;
  const float S = GetSavedScreenRect(false).top;
  const float z = canvas->GetZoomValue();

  if (resizeBar) {
    // Must precede the reading of the bar's width, which the centring depends on.
    const float measured = bar->MeasureItemsWidth(canvas->GetPreferredWidth(), H);
    bar->SetSize(std::min(measured, GetScreenWidth()), H);
  }

  // Below the child, centred on it, inside the canvas.
  const RRectF target = child->GetTargetRect();
  const float cw = Width(target);
  const float ch = Height(target);
  const float cx0 = canvas->iRelativeX;
  const float cy0 = canvas->iRelativeY;
  const float canvasWidth = canvas->iWidth;
  const float canvasHeight = canvas->iHeight;
  const float bw = bar->iWidth;
  // For a child at 300 that is 200 wide on screen and a bar 400 wide, bx is 200, and both are
  // centred on 400. The left limit is applied last, so a bar wider than the canvas keeps its left
  // end in view.
  float bx = left - (bw - cw / z) / 2;
  bx = std::min(bx, canvasWidth - bw);
  bx = std::max(bx, cx0);
  const float y0 = top + ch / z + 2 * DpiScaleY(20);
  float barY = std::max({bottom, y0, cy0});
  // The lower limit wins over the gap below the child, so near the canvas bottom the bar may cover
  // the child.
  barY = std::min(barY, cy0 + canvasHeight - H);
  bar->SetPosition(bx, barY);

  // The text size button right above the child, the text editor button
  // left of it.
  RGUIButtonSliderCombo* sizeButton =
      Alive(editor->pTextSizeButton) ? editor->pTextSizeButton : nullptr;
  // An open size slider stays where it is unless the caller asks for the side buttons to be
  // placed.
  if (sizeButton && (placeSideButtons || !sizeButton->IsOpen())) {
    const float Tw = sizeButton->iWidth;
    const float Th = sizeButton->iHeight;
    float tx = std::min(R.right - E.x + DpiScaleX(20), canvasWidth - Tw);
    // Leaves one button width free on the left, where the text editor button goes.
    tx = std::max(tx, cx0 + Tw);
    float ty = top - (DpiScaleY(10) + Th);
    ty = std::min(ty, cy0 + canvasHeight - H);
    // Applied last, so the top of the saved screen rectangle wins over the lower limit.
    ty = std::max(ty, S);
    sizeButton->SetPosition(tx, ty);
  }
  if (Alive(editor->pTextEditorButton) && sizeButton) {
    RGUIButton* more = editor->pTextEditorButton;
    const float Mw = more->iWidth;
    const float Mh = more->iHeight;
    // Follows the size button's actual position, whether it was just moved or left open in place.
    float mx = sizeButton->iRelativeX - Mw;
    mx = std::min(mx, canvasWidth - 2 * Mw);
    mx = std::max(mx, cx0);
    float my = top - (DpiScaleY(10) + Mh);
    my = std::min(my, cy0 + canvasHeight - H);
    my = std::max(my, S);
    more->SetPosition(mx, my);
  }

  RGUIControl* content = child->GetContent();
  if (type == kEditMultilineType && content && content->bActivated)
    static_cast<RGUIEditTextMultiline*>(content)->bSelectionChanged = true;
}

void RVevoMapToolBarPlacement::PlaceToolButtons(RGUIVevoMapNode* node) {
  if (!node) return;
  // The buttons are made only for a node that shows them (notes, or hidden
  // sub-nodes); a map holds many nodes and few of either.
  const int subNodes = node->GetSubNodeCount();
  // The Find calls may return null, which the checks below allow for; a button left from an
  // earlier state is still placed.
  RGUIButton* notes = !node->sNotes.empty() ? node->GetNotesButton() : node->FindNotesButton();
  RGUIButton* count = subNodes > 0 && !node->bSubNodesExpanded ? node->GetSecondButton()
                                                               : node->FindSecondButton();
  if (notes) {
    notes->SetSize(40, 40);
    // Relative to the node's top left corner: at 40 by 40 the badge starts at about (-20, -26.7),
    // a third of its height below the node's top edge.
    notes->SetPosition(-notes->iWidth / 2, -notes->iHeight / 1.5f);
  }
  if (!count) return;
  count->SetTextHeight(20);
  count->SetSize(50, 50);
  // On the side away from the parent.
  bool leftOfParent = false;
  RGUIVevoMapNode* parent = node->GetParentNode();
  if (parent && IsControlAlive(parent, RGUIVevoMapNode::kType)) {
    // Centres are compared, so a node level with its parent's centre, or one without a parent,
    // gets the button on the right.
    const RRectF own = node->GetTargetRect();
    const RRectF theirs = parent->GetTargetRect();
    leftOfParent = (own.left + own.right) / 2 < (theirs.left + theirs.right) / 2;
  }
  const float ky = node->iHeight / 2 - count->iHeight / 2;
  // Either side leaves about a third of the button over the node: at 50 wide it starts near -33 on
  // the left, or near 17 before the right edge.
  if (leftOfParent)
    count->SetPosition(-count->iWidth / 1.5f, ky);
  else
    count->SetPosition(node->iWidth - count->iWidth / 3, ky);
  RVevoMapNodeAppearance::SetSubNodeCountText(count, false, subNodes);
}
