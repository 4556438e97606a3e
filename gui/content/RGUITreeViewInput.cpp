// RGUITreeView: input, selection, the icon release, drag and drop with
// auto-scroll, the per-frame tick and drawing.
#include <algorithm>
#include <cmath>

#include "gui/content/RGUITreeView.h"
#include "gui/content/RTreeViewMapSource.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIInputDialog.h"

namespace {

// Turns pointer and key messages into selecting, expanding and dragging rows of the outline, and
// draws the buttons and drag image that lie over them. HandleInput stores the view rectangle,
// scale and pointer of the latest positioned event, and the drag and auto-scroll code works from
// those stored values. pSelectedItem serves both as the selection and as the row being dragged.
// Handlers that change the tree do not rebuild the rows but raise bRebuildRequested; Tick does the
// rebuild and, after it, a pending selection.
constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;
constexpr uint32_t kRightDown = 516;
constexpr uint32_t kEscape = 9999;
constexpr float kRevealMargin = 40.0f;
constexpr float kSelectMargin = 20.0f;

int Brightness(const RColorRGBA& c) { return int(c.r) + int(c.g) + int(c.b); }

}  // namespace

// ---- Selection ----

void RGUITreeView::ClearHighlights() {
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* child = GetChild(i);
    if (child && child->bHighlighted) child->SetHighlighted(false);
  }
}

// A running drag and the highlights end even if the item turns out not to be live. With
// selectInMap false the map is left alone; Tick uses that when the request began with a node.
void RGUITreeView::SelectItem(RGUITextWithIcon* item, bool selectInMap) {
  bDragging = false;
  StopScrollDragsExcept(nullptr);
  ClearHighlights();
  if (!IsLiveItem(item)) return;
  pSelectedItem = item;
  item->SetHighlighted(true);
  if (!bReadOnly) {
    pDropTarget = nullptr;
    pDragImage->SetAlpha(150);
    ptPress = ptPointer;
    ptDragOrigin = {item->iRelativeX, item->iRelativeY};
    // Shown before PlaceItemButtons, which gives no place to a hidden button.
    for (RGUIButton* b : {pDeleteButton, pAddButton, pEditButton}) b->SetVisible(true);
    PlaceItemButtons();
  }
  RGUIControl* node = LiveNodeOf(item);
  if (selectInMap && node && IsEditorAlive()) {
    pSource->DeselectContent();
    pSource->CloseSidePanels();
    pSource->SelectNode(node);
    pSource->ScrollToControl(node, DpiScaleY(kRevealMargin));
  }
}

// Toggles a branch or folder that has something below it; a row without children is passed on to
// OnCommand as a press. The rebuild waits for Tick, so the rows stay as they are while the sender
// is still handling its release.
bool RGUITreeView::OnItemIconReleased(RGUIControl* sender) {
  ClearHighlights();
  bDragging = false;
  StopScrollDragsExcept(nullptr);
  if (!IsItem(sender)) return true;
  auto* item = static_cast<RGUITextWithIcon*>(sender);
  auto known = itemToNode.find(item);
  if (IsEditorAlive() && known != itemToNode.end()) {
    RGUIControl* node = known->second;
    if (!pSource->IsNodeAlive(node)) return true;
    if (pSource->GetSubNodeCount(node) > 0) {
      if (pSource->IsExpanded(node))
        pSource->Collapse(node);
      else
        pSource->Expand(node);
      pSource->RelayoutAfterExpansion(node);
      HideItemButtons();
      bRebuildRequested = true;
      pSource->ScrollToControl(node, DpiScaleY(kRevealMargin));
      return true;
    }
  } else {
    if (bListingOff) return true;
    auto f = folderItems.find(item);
    if (!sRootPath.empty() && f != folderItems.end() && f->second.expandable &&
        f->second.subFolderCount > 0) {
      // AddFolderItem keeps this value on the next rebuild, because expandedKnown is already set
      // by then.
      f->second.expanded = !f->second.expanded;
      HideItemButtons();
      bRebuildRequested = true;
      return true;
    }
  }
  // Anything else counts as a press on the text.
  return OnCommand(kItemPress, sender, nullptr, nullptr);
}

// ---- Drag and drop ----

void RGUITreeView::StartDrag(RGUITextWithIcon* item) {
  // The row itself stays in the list; pDragImage is a copy that follows the pointer. bDragging
  // steers input and auto-scroll, bDragStarted the drawing of the image.
  if (!IsLiveItem(item)) return;
  pSelectedItem = item;
  pDropTarget = nullptr;
  pDragImage->CopyTextWithIconFrom(*item);
  pDragImage->parent = this;
  bDragging = bDragStarted = true;
  ptPress = ptPointer;
  ptDragOrigin = {item->iRelativeX, item->iRelativeY};
  const RColorRGBA text = item->GetTextColor();
  // Dark text is lightened and light text darkened: a sum of 300 (100, 100, 100) falls below the
  // limit and is lightened, 600 is darkened.
  pDragImage->SetTextColor(Brightness(text) < 385 ? text.Lighten(0.2f) : text.Darken(0.2f));
  pDragImage->SetPosition(ptDragOrigin.x, ptDragOrigin.y);
  pDragImage->SetVisible(true);
  pDragImage->Update();
}

RPointF RGUITreeView::ContentPoint(float x, float y) const {
  return PointToContent(rInputRect, fInputScale, {x, y});
}

// The image keeps its offset to the pointer: its place is the origin plus the pointer's way since
// the press, in content units. From x 100 to 130 at fInputScale 2 with origin 40, it lands at 30 *
// 2 + 40 = 100.
void RGUITreeView::MoveDrag(float x, float y) {
  RGUITextWithIcon* image = pDragImage.get();
  const float w = image->iWidth;
  const float h = image->iHeight;
  const RPointF most = GetContentMax();
  float ix = (x - ptPress.x) * fInputScale + ptDragOrigin.x;
  float iy = (y - ptPress.y) * fInputScale + ptDragOrigin.y;
  // The inner max matters when the image is larger than the content: std::clamp is undefined for
  // an upper bound below the lower one.
  ix = std::clamp(ix, 0.0f, std::max(0.0f, most.x - w));
  iy = std::clamp(iy, 0.0f, std::max(0.0f, most.y - h));
  image->SetPosition(ix, iy);

  // The item that the image, centred on the pointer, covers most.
  const RPointF c = ContentPoint(x, y);
  const RRectF area{c.y - h / 2, c.x - w / 2, c.y + h / 2, c.x + w / 2};
  const float step = RowHeight();
  // Rows have one height, so the candidates follow by division: with a step of 35, an area from 60
  // to 95 touches rows 1 and 2.
  const int from = std::max(0, static_cast<int>(std::floor(area.top / step)));
  const int to = std::min(GetRowCount() - 1, static_cast<int>(std::floor(area.bottom / step)));
  RGUIControl* best = nullptr;
  float bestArea = 0;
  for (int r = from; r <= to; ++r) {
    RGUITextWithIcon* item = rows[r].item;
    if (!IsLiveItem(item) || !item->bVisible) continue;
    const float ow = std::min(area.right, item->iRelativeX + item->iWidth) -
                     std::max(area.left, item->iRelativeX);
    const float oh = std::min(area.bottom, item->iRelativeY + item->iHeight) -
                     std::max(area.top, item->iRelativeY);
    if (ow <= 0 || oh <= 0) continue;
    if (ow * oh > bestArea) {
      bestArea = ow * oh;
      best = item;
    }
  }
  if (best != pDropTarget) {
    ClearHighlights();
    pDropTarget = best;
    if (best) best->SetHighlighted(true);
  }
}

// Walks from target up through its parents, so a target equal to node also counts, while a null
// target gives false.
bool RGUITreeView::IsOwnDescendant(RGUIControl* node, RGUIControl* target) const {
  int guard = 0;
  for (RGUIControl* n = target; n && guard < (1 << 24); n = pSource->GetParentNode(n), ++guard) {
    if (n == node) return true;
  }
  return false;
}

// Moves the dragged row's node under the target's node, or passes null when no live row is
// targeted. The drag state is reset even when there is no node to move, as with folder rows.
void RGUITreeView::Drop() {
  RGUITextWithIcon* dragged = pSelectedItem;
  RGUIControl* node = LiveNodeOf(dragged);
  if (node && IsEditorAlive()) {
    RGUIControl* target = nullptr;
    if (IsItem(pDropTarget))
      target = LiveNodeOf(static_cast<RGUITextWithIcon*>(pDropTarget));
    // A node cannot go under itself or its own branch: the map stays as it
    // is and the outline is listed again unchanged.
    if (!IsOwnDescendant(node, target)) pSource->ReattachNode(node, target);
    UpdateContentBounds(true);
    ScrollToControl(dragged, 0, 0, 0, 0, true, false, false, false, false, 1, false, false);
    ClearHighlights();
    dragged->SetHighlighted(true);
  }
  pSelectedItem = nullptr;
  pDropTarget = nullptr;
  bDragging = bDragStarted = false;
  pDragImage->SetVisible(false);
  bRebuildRequested = true;
  HideItemButtons();
}

// Runs on every tick of a drag, so the view goes on scrolling while the pointer rests. The outer
// quarter on each side is the band, and the step grows from 0 at its inner edge to 10 at the
// view's edge: in a view 400 high, a pointer 25 below the top gives -(100 - 25) * 10 / 100 = -7.5.
void RGUITreeView::AutoScroll() {
  const float w = rView.right - rView.left;
  const float h = rView.bottom - rView.top;
  if (w <= 0 || h <= 0 || !RectContainsPoint(rView, ptPointer)) return;
  const float bandW = w / 4;
  const float bandH = h / 4;
  const RPointF at = GetScrollPosition();
  float dx = 0;
  float dy = 0;
  RGUIScrollBarV* vbar = GetVBar();
  RGUIScrollBarV* hbar = GetHBar();
  const bool canUp = vbar && !vbar->IsAtStart();
  const bool canDown = vbar && !vbar->IsAtEnd();
  const bool canLeft = hbar && !hbar->IsAtStart();
  const bool canRight = hbar && !hbar->IsAtEnd();
  if (ptPointer.y < rView.top + bandH && canUp)
    dy = -(rView.top + bandH - ptPointer.y) * 10 / bandH;
  else if (ptPointer.y > rView.bottom - bandH && canDown)
    dy = (ptPointer.y - (rView.bottom - bandH)) * 10 / bandH;
  if (ptPointer.x < rView.left + bandW && canLeft)
    dx = -(rView.left + bandW - ptPointer.x) * 10 / bandW;
  else if (ptPointer.x > rView.right - bandW && canRight)
    dx = (ptPointer.x - (rView.right - bandW)) * 10 / bandW;
  if (dx == 0 && dy == 0) return;
  SetScrollPositionImmediate(at.x + dx, at.y + dy);
  // What the view really moved (it stops at its ends).
  const RPointF now = GetScrollPosition();
  const float mx = now.x - at.x;
  const float my = now.y - at.y;
  // The origin moves along with the image; otherwise the next MoveDrag would start from the old
  // origin and the image would jump back by the scrolled distance.
  ptDragOrigin.x += mx;
  ptDragOrigin.y += my;
  pDragImage->SetPosition(pDragImage->iRelativeX + mx, pDragImage->iRelativeY + my);
}

// ---- Tick ----

RGUITextWithIcon* RGUITreeView::EnsureRowItem(int row) {
  if (row < 0 || row >= GetRowCount()) return nullptr;
  if (rows[row].item) return rows[row].item;
  // Rows far from the view have no item: the view goes there first.
  const RPointF at = GetScrollPosition();
  // Puts the row near the middle: a row at 3500 in a view 700 high scrolls to 3150.
  SetScrollPositionImmediate(at.x, std::max(0.0f, rows[row].y - iHeight / 2));
  int first = 0;
  int last = -1;
  RowsNearView(first, last);
  first = std::min(first, row);
  last = std::max(last, row);
  PlaceMapItems(first, last);
  OrderChildrenByRows();
  UpdateContentBounds(true);
  ComputeVisibleRange();
  return rows[row].item;
}

bool RGUITreeView::Tick() {
  const bool result = RGUIPanel::Tick();
  for (RGUIButton* b : {pDeleteButton, pAddButton, pEditButton, pUndoButton, pRedoButton,
                        pCloseButton, pSearchButton}) {
    if (b) b->Tick();
  }
  if (!bOpen) return result;
  if (bDragging) AutoScroll();
  // However many requests came since the last tick, they cost one rebuild. A node to reveal waits
  // for that rebuild, because its row may not exist before it.
  if (bRebuildRequested) {
    Rebuild();
    bRebuildRequested = false;
    if (pNodeToReveal && pSource && pSource->IsNodeAlive(pNodeToReveal))
      pNodeToSelect = pNodeToReveal;
    pNodeToReveal = nullptr;
    Invalidate();
  }
  if (pNodeToSelect && pSource && pSource->IsNodeAlive(pNodeToSelect)) {
    RGUITextWithIcon* item = GetItemOfNode(pNodeToSelect);
    if (!IsLiveItem(item)) {
      for (int r = 0; r < GetRowCount(); ++r) {
        if (rows[r].node == pNodeToSelect) {
          item = EnsureRowItem(r);
          break;
        }
      }
    }
    if (IsLiveItem(item)) {
      SelectItem(item, false);
      const float m = DpiScaleY(kSelectMargin);
      ScrollToControl(item, m, m, m, m, true, false, false, false, false, 1, false, false);
    }
  }
  // Dropped even when no row was found, so a request is tried once.
  pNodeToSelect = nullptr;
  return result;
}

// ---- Input ----

bool RGUITreeView::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                               bool /*fromParent*/) {
  // The order of the steps decides who gets an event: the close on an outside press, the tool
  // buttons, the item buttons, a running drag, then the rows. False leaves the event to the
  // caller.
  if (!bOpen || !event) return false;
  if (pInputDialog && IsControlAlive(pInputDialog, RGUIInputDialog::kControlType) &&
      pInputDialog->IsShown())
    return false;
  const RRectF own = OwnRect(rect, scale);
  const RPointF point{event->fX, event->fY};
  const bool inside = RectContainsPoint(own, point);
  if (event->bHasPosition) {
    rView = own;
    rInputRect = rect;
    fInputScale = scale;
    ptPointer = point;
  }
  const uint32_t m = event->uMessage;
  // A press outside closes a view that asks for it, before anything else
  // may refuse the press.
  if (bShowAsSlideIn && bCloseOnOutsidePress &&
      (m == kEscape || (m == kLeftDown && event->bHasPosition && !inside))) {
    Close();
    return true;
  }
  // A running drag follows the pointer out of the view. A release is not listed here, so buttons
  // and rows are still offered one that happens outside.
  if ((m == kLeftDown || m == kRightDown || m == kMove) && !inside && !bDragging) return false;

  for (RGUIButton* b : {pUndoButton, pRedoButton, pCloseButton, pSearchButton}) {
    if (b->bVisible && b->HandleInput(own, scale, event, true)) return true;
  }
  // The item buttons sit beside a row and scroll with it, so they are tested in content
  // coordinates, the ones above in the view's own.
  RRectF content = own;
  float contentScale = scale;
  ToContentRect(content, contentScale);
  for (RGUIButton* b : {pAddButton, pEditButton, pDeleteButton}) {
    if (b->bVisible && b->HandleInput(content, contentScale, event, true)) return true;
  }

  if (bDragging) {
    if (m == kMove) {
      MoveDrag(point.x, point.y);
    } else if (m == kLeftUp) {
      // Released where it lies: the target under the pointer now.
      MoveDrag(point.x, point.y);
      Drop();
    }
    return true;
  }

  // The buttons have been offered the press by now, so this cannot take the selection away from
  // the one just pressed. A row under the pointer can then be selected anew; a press on empty
  // space leaves nothing selected.
  if (IsMapMode() && m == kLeftDown) {
    ClearHighlights();
    pSelectedItem = nullptr;
    pDropTarget = nullptr;
    for (RGUIButton* b : {pAddButton, pEditButton, pDeleteButton}) b->SetVisible(false);
    PlaceItemButtons();
  }
  // The items are offered the input also when the view is docked (its
  // caller offers none to children).
  if (RGUIPanel::HandleInput(rect, scale, event, true)) return true;
  // Positioned input over the view is taken even if nothing reacted, so that the caller does not
  // pass it on.
  return inside && event->bHasPosition;
}

// ---- Drawing ----

void RGUITreeView::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  RGUIPanel::Draw(rect, scale);
  RRectF own = OwnRect(rect, scale);
  for (RGUIButton* b : {pUndoButton, pRedoButton, pCloseButton, pSearchButton}) {
    RRectF r = own;
    if (b->bVisible) b->Draw(r, scale);
  }
}

void RGUITreeView::DrawOverChildren(RRectF& rect, float scale) {
  if (bDragStarted && pDragImage->bVisible) {
    RRectF r = rect;
    pDragImage->Draw(r, scale);
  }
  for (RGUIButton* b : {pAddButton, pEditButton, pDeleteButton}) {
    RRectF r = rect;
    if (b->bVisible) b->Draw(r, scale);
  }
}

// Adds the item buttons in content coordinates, worked out here from the view's rectangle as in
// HandleInput. The tool buttons and the drag image are not added here.
void RGUITreeView::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible) return;
  RGUIPanel::ExportSvg(rect, scale, tag);
  RRectF content = OwnRect(rect, scale);
  float contentScale = scale;
  ToContentRect(content, contentScale);
  for (RGUIButton* b : {pAddButton, pEditButton, pDeleteButton}) {
    RRectF r = content;
    if (b->bVisible) b->ExportSvg(r, contentScale, tag);
  }
}

void RGUITreeView::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                             RPdfPage* page) {
  if (!bVisible) return;
  RGUIPanel::ExportPdf(rect, scale, pdfDocument, doc, page);
  RRectF content = OwnRect(rect, scale);
  float contentScale = scale;
  ToContentRect(content, contentScale);
  for (RGUIButton* b : {pAddButton, pEditButton, pDeleteButton}) {
    RRectF r = content;
    if (b->bVisible) b->ExportPdf(r, contentScale, pdfDocument, doc, page);
  }
}
