// The node's and the content wrapper's update and per-frame steps, content
// dragged in and out of its node, and content insertion.
#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/RFramePhases.h"
#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "foundation/RXMLTag.h"
#include "render/RSpritePathAdvance.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapNodeChildMovementInfo.h"
#include "vevomap/editor/RVevoMapChildInput.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"
#include "vevomap/editor/RVevoMapDragState.h"
#include "vevomap/editor/RVevoMapEditorFrame.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"
#include "vevomap/editor/RVevoMapToolBarPlacement.h"

namespace {

constexpr int kMultilineTextType = 42;
constexpr int kAudioPlayerType = 32;
constexpr int kDetailListType = 76;
constexpr int kContentSelected = 4008;
constexpr int kImageCreated = 7003;
// An item moved or resized by no more than this keeps its node's layout.
constexpr float kItemSlack = 1.0f;
// Depth is counted this many levels up; beyond, the cached depth of the
// ancestor reached completes it, so a deep chain costs a bounded walk.
constexpr int kDepthWalk = 64;

RGUIVevoMapNode* NodeOf(const RGUIControl* item) {
  RGUIControl* parent = item->GetParent();
  return parent && IsControlAlive(parent, RGUIVevoMapNode::kType)
             ? static_cast<RGUIVevoMapNode*>(parent)
             : nullptr;
}

int DepthOf(const RGUIVevoMapNode* node) {
  const RGUIVevoMapNode* up = node->pParentNode;
  if (!up || !IsControlAlive(up, RGUIVevoMapNode::kType)) return 0;
  for (int depth = 1;; ++depth) {
    if (!up->pParentNode) return depth;
    if (depth == kDepthWalk) return depth + up->iDepth;
    up = up->pParentNode;
  }
}

bool Differs(const RRectF& a, const RRectF& b) {
  return std::fabs(a.left - b.left) > kItemSlack || std::fabs(a.top - b.top) > kItemSlack ||
         std::fabs((a.right - a.left) - (b.right - b.left)) > kItemSlack ||
         std::fabs((a.bottom - a.top) - (b.bottom - b.top)) > kItemSlack;
}

// Width over height of what a control shows; 0 when it has no such ratio.
float AspectOf(RGUIControl* control) {
  if (!control || !IsControlAlive(control, RGUIImageView::kType)) return 0.0f;
  auto* view = static_cast<RGUIImageView*>(control);
  const RRectF& crop = view->GetCropping();
  float w = view->GetImageSprite()->GetImageWidth() * (1.0f - crop.left - crop.right);
  float h = view->GetImageSprite()->GetImageHeight() * (1.0f - crop.top - crop.bottom);
  const float turns = std::fabs(std::remainder(view->GetRotation(), 180.0f));
  if (std::fabs(turns - 90.0f) < 1.0f) std::swap(w, h);
  const float ratio = w / h;
  return w > 0 && h > 0 && std::isfinite(ratio) ? ratio : 0.0f;
}

// A new item's first place, as every inserted content's (its size is set).
void PlaceNewItem(RGUIVevoMapNode* node, RGUIVevoMapNodeChild* item) {
  RVevoMapContentInsertion::PlaceNewContent(node, item, item->parentRelationship == 0, 0, 0, 0,
                                            0, 0, false);
}

void SelectInsertedItem(RGUIVevoMapNode* node, RGUIVevoMapNodeChild* item, bool activate) {
  RGUIVevoMapEditor* editor = node->GetEditor();
  if (activate)
    RVevoMapNodeAppearance::Activate(node);
  else
    node->Deselect();
  if (editor) editor->HideNodeToolBar();
  item->SetHighlighted(true);
  if (editor) editor->OnCommand(kContentSelected, item, nullptr, nullptr);
}

// Every shown item updated: the rebuild asked for is done, so the node's
// tick (or a later move) finds only its place to refresh.
void RebuildItems(RGUIVevoMapNode* node) {
  const int count = node->GetChildCount();
  node->RGUIControl::Update();
  node->bNeedsRebuild = false;
  if (node->GetChildCount() != count) return;
  for (int i = 0; i < count; ++i) {
    RGUIControl* child = node->GetChild(i);
    if (child && child->bVisible) child->bNeedsRebuild = false;
  }
}

// The content takes its item's size and stands at its corner, as every
// update of the item gives it.
void FitContentToItem(RGUIVevoMapNodeChild* item, RGUIControl* content) {
  content->SetSize(item->iWidth, item->iHeight);
  content->SetRawTargetWidth(kNoTarget);
  content->SetRawTargetHeight(kNoTarget);
  content->SetPosition(0, 0);
}

// A title box that grows with its text lays out its lines and takes the
// size they give (its item follows), as the box's own update does before
// it places anything; that update then finds the size taken. A box of
// fixed size is left to its update.
void GrowBoxToText(RGUIControl* content) {
  auto* box = static_cast<RGUIEditTextMultiline*>(content);
  if (!box->IsShown() || !box->GetLayout().bGrowControlWithText || box->IsSingleLineEdit())
    return;
  RGUITextMultilineContent* lines = box->GetContent();
  if (!lines->IsShown()) return;
  lines->LayoutIfDirty();
  lines->FitToText(*box, false);
}

RGUIVevoMapNodeChild* ItemAt(const RGUIVevoMapNode* node, int i) {
  RGUIControl* child = node->GetChild(i);
  return child && child->ctControlType == RGUIVevoMapNodeChild::kType
             ? static_cast<RGUIVevoMapNodeChild*>(child)
             : nullptr;
}

// A node read from a file, first updated while its map settles: its texts
// take the size their lines give first (each resizes its item), the content
// is laid out on those sizes, and then every item is updated once where it
// stays; its shape is taken as built (so its content may size it). Updated
// before the content layout, a title would be updated again at once where
// the layout moved it, its text and every screen rectangle walked twice.
// A node that updates only a range of its children keeps the older order:
// its items updated, laid out, and the moved ones updated again.
void SizeReadNode(RGUIVevoMapNode* node) {
  if (node->GetVisibleFirst() != -1 || node->GetVisibleLast() != -1) {
    RebuildItems(node);
    node->bNeedsRebuild = true;
    node->iBuiltShape = node->nsNodeShape;
    node->bSizedAsRead = true;
    if (node->bContentLayoutPending) RVevoMapNodeGeometry::LayoutContent(node, false, false);
    return;
  }
  const int count = node->GetChildCount();
  // What the items' first update would have found moved since their last.
  bool layoutDue = false;
  for (int i = 0; i < count && node->GetChildCount() == count; ++i) {
    RGUIVevoMapNodeChild* item = ItemAt(node, i);
    if (!item || !item->bVisible) continue;
    if (item->parentRelationship == 0 && Differs(item->GetRect(), item->rLastRect))
      layoutDue = true;
    RGUIControl* content = item->GetContent();
    if (!content || content->ctControlType != kMultilineTextType) continue;
    // Sized to its item first, as the item's update sizes it: within the
    // box's limits.
    FitContentToItem(item, content);
    GrowBoxToText(content);
  }
  node->iBuiltShape = node->nsNodeShape;
  node->bSizedAsRead = true;
  if (layoutDue || node->bContentLayoutPending)
    RVevoMapNodeGeometry::LayoutContent(node, false, false);
  // The items stand where they stay: what their update changes asks for
  // another, what was asked before it is done by it.
  for (int i = 0; i < node->GetChildCount(); ++i) {
    RGUIVevoMapNodeChild* item = ItemAt(node, i);
    if (item && item->bVisible) item->bNeedsLayout = false;
  }
  RebuildItems(node);
  node->bNeedsRebuild = true;
}

}  // namespace

void RVevoMapNodeGeometry::Update(RGUIVevoMapNode* node) {
  if (!node || !node->bVisible) return;
  // A map just read is built in one frame whose canvas lays out, fits and
  // ticks its nodes several times over: each node is built once for every
  // change of its own, not once for each of those passes.
  const RGUIVevoMapEditor* editor = node->GetEditor();
  const bool settling = editor && editor->bSettlingLoadedMap;
  if (node->bGeometryCurrent && !node->bNeedsRebuild && settling) return;
  // A node just read there takes the size its content gives it before
  // anything is built for it: built at the size the file gave, its shape,
  // buttons and lines would all be built again at once.
  const bool sizedFirst = settling && node->bNeedsRebuild && node->iBuiltShape == -2;
  if (sizedFirst) SizeReadNode(node);
  // Set first: what the update itself invalidates asks for another.
  node->bGeometryCurrent = true;
  RFramePhases::Count(RFramePhases::kNodeGeometry);
  node->iDepth = DepthOf(node);
  for (const auto& [index, line] : node->connections) {
    if (line) line->Invalidate();
  }
  for (const auto& [number, link] : *node->crossLinks) {
    if (link) link->Invalidate();
  }
  RGUIVevoMapNode* parent = node->pParentNode;
  if (parent && IsControlAlive(parent, RGUIVevoMapNode::kType)) {
    const auto found = parent->subNodeIndexes.find(node);
    if (found == parent->subNodeIndexes.end()) {
      node->pParentNode = nullptr;
    } else if (const auto line = parent->connections.find(found->second);
               line != parent->connections.end() && line->second) {
      line->second->Invalidate();
    }
  }
  RVevoMapNodeShapes::UpdateAttachedCallouts(node);
  RVevoMapNodeShapes::BuildShapeGeometry(node);
  RVevoMapNodeShapes::UpdateGroupFrame(node);
  RVevoMapEditorFrame::PlaceContentButtons(node);
  RVevoMapToolBarPlacement::PlaceToolButtons(node);
  if (node->bNeedsRebuild && !sizedFirst) {
    RebuildItems(node);
    return;
  }
  node->bNeedsRebuild = false;
  // Moved or re-tinted only: the content lies relative to the node and
  // keeps its layout; what asked for an update of its own gets it.
  node->UpdateAnimation();
  const int count = node->GetChildCount();
  for (int i = 0; i < count; ++i) {
    // A child that adds or removes siblings ends the pass.
    if (node->GetChildCount() != count) break;
    RGUIControl* child = node->GetChild(i);
    if (!child) break;
    if (!child->bNeedsLayout && !child->bNeedsRebuild) continue;
    if (!settling) {
      child->Update();
      continue;
    }
    // While the map settles this is the update the item's own tick would
    // give it next (what it invalidates itself still asks for another).
    child->bNeedsLayout = false;
    child->Update();
    child->bNeedsRebuild = false;
  }
}

void RVevoMapNodeGeometry::UpdateChild(RGUIVevoMapNodeChild* child) {
  if (!child || !child->bVisible) return;
  RFramePhases::Count(RFramePhases::kNodeItem);
  RGUIControl* content = child->GetContent();
  if (content) FitContentToItem(child, content);
  const RRectF rect = child->GetRect();
  if (RGUIVevoMapNode* node = NodeOf(child)) {
    if (child->parentRelationship == 0 && Differs(rect, child->rLastRect)) {
      node->bContentLayoutPending = true;
      node->RequestTick();
    }
    // The item is the control being updated, so it exists: its index is
    // read from its place in the list without asking the registry.
    const int index = node->childList.IndexOf(child);
    RVevoMapNodeShapes::UpdateAttachedCallouts(node, index, index);
  }
  child->rLastRect = rect;
  if (child->bHighlighted) {
    std::unique_ptr<RSpritePathAdvance>& outline = child->rare.Edit().outlineSprite;
    if (!outline) outline = std::make_unique<RSpritePathAdvance>();
    RSpritePathAdvance& frame = *outline;
    const float d = child->parentRelationship == 1 ? DpiScaleY(20.0f) : 1.0f;
    frame.ClearPath(false);
    frame.AddRectFromPoints({-d, -d}, {child->iWidth + d, child->iHeight + d});
    frame.SetLineColor(RColorRGBA(50, 150, 150, 255));
    frame.SetLineWidth(3.0f);
  }
  const int type = content ? content->ctControlType : -1;
  // A text inside its node never draws a shadow (most items are titles):
  // it gets one when it moves outside.
  const bool insideText = type == kMultilineTextType && child->parentRelationship == 0;
  child->bShadowDue = false;
  if (type == kDetailListType || type == kAudioPlayerType || insideText)
    child->dropShadow.reset();
  else
    child->AddDropShadow();
  child->RGUIControl::Update();
}

bool RVevoMapNodeGeometry::OnFrame(RGUIVevoMapNode* node) {
  // The node keeps no tick list of its own yet; its controls tick below.
  if (node->bBeingDragged != node->bLastBeingDragged) {
    node->bLastBeingDragged = node->bBeingDragged;
    // Lifted a little while dragged, set down after.
    const float d = node->bBeingDragged ? 2.0f : -2.0f;
    SetUserPosition(node, node->GetTargetX() + d, node->GetTargetY() + d, false, true);
  }
  if (node->bContentLayoutPending) {
    LayoutContent(node, false, false);
    node->bContentLayoutPending = false;
  }
  const bool result = node->RGUIControl::Tick();
  node->TickChildren();
  if (node->bGroupDirty) {
    node->bGroupDirty = false;
    RVevoMapNodeShapes::UpdateGroupFrame(node);
  }
  // The tool buttons tick here once they exist.
  if (!node->bHighlighted) {
    if (RGUIButton* notes = node->FindNotesButton()) notes->Tick();
    if (RGUIButton* count = node->FindSecondButton()) count->Tick();
  }
  return result;
}

void RVevoMapNodeGeometry::MoveWithinNode(RGUIVevoMapNodeChild* child, float x, float y) {
  if (!child) return;
  child->SetPosition(x, y);
  // The press's start position and the node's shift live in the drag
  // record that pointer input keeps.
  RVevoMapDragState& drag = RVevoMapDragState::Get();
  if (RGUIVevoMapNode* node = NodeOf(child)) {
    const int relationship = child->parentRelationship;
    const float cx = x + child->iWidth / 2;
    const float cy = y + child->iHeight / 2;
    // Against the size the node is growing or shrinking to: the item that
    // just came in must not count as outside while the node is still
    // growing around it, or the next move sends it out again.
    const RRectF box = node->GetTargetRect();
    const float w = box.right - box.left;
    const float h = box.bottom - box.top;
    const bool inside = cx >= 0 && cx <= w && cy >= 0 && cy <= h;
    if (child->parentRelationship == 0) {
      if (inside) {
        LayoutContent(node, false, false);
      } else {
        // The node takes back the shift it made when the item came in, so
        // it stands where it stood before, and shrinks around the rest.
        const RPointF offset = drag.contentOffset;
        child->ApplyParentRelationship(1);
        child->SetPosition(x - offset.x, y - offset.y);
        drag.contentStartPos = {drag.contentStartPos.x - offset.x, drag.contentStartPos.y - offset.y};
        SetUserPosition(node, node->GetTargetX() + offset.x, node->GetTargetY() + offset.y,
                        false, true);
        drag.contentOffset = {0, 0};
        LayoutContent(node, false, false);
      }
    } else if (inside) {
      // The item goes below the inside content; the node shifts the other
      // way, so the item stays under the pointer.
      child->ApplyParentRelationship(0);
      child->Invalidate();
      RPointF offset{0, 0};
      if (!node->bForceSize) {
        const RRectF rect = GetContentRect(node);
        const RPointF extent = node->GetChildrenExtent();
        offset = {rect.left - x, extent.y + 5.0f - y};
      }
      drag.contentOffset = offset;
      drag.contentStartPos = {drag.contentStartPos.x + offset.x, drag.contentStartPos.y + offset.y};
      child->SetPosition(x + offset.x, y + offset.y);
      SetUserPosition(node, node->GetTargetX() - offset.x, node->GetTargetY() - offset.y, false,
                      true);
      LayoutContent(node, false, false);
    }
    // The node changed size: a drag that may carry the item to another
    // node measures against the nodes' anchors as they are now.
    if (relationship != child->parentRelationship && RVevoMapChildInput::IsArmedForMove(child))
      RVevoMapChildInput::CollectAnchors(child);
    // Attached items count in the node's extent for the sub-node layout.
    if (relationship == 1 || child->parentRelationship == 1) node->InvalidateMeasure();
  }
  GetContentDrag().position = {x, y};
  RInput::MarkActivity();
}

RGUIVevoMapNodeChild* RVevoMapNodeGeometry::InsertContentChild(RGUIVevoMapNode* node,
                                                               RGUIControl* content,
                                                               bool inside) {
  if (!node || !content || !IsControlAlive(content)) return nullptr;
  RGUIVevoMapEditor* editor = node->GetEditor();
  auto* item = new RGUIVevoMapNodeChild(content, editor, node->bUseDPI);
  item->parentRelationship = inside ? 0 : 1;
  content->ApplyParentRelationship(0);
  node->AddChild(item);
  item->SetEditor(editor);

  const RRectF rect = GetContentRect(node);
  const float w = std::clamp(rect.right - rect.left, 200.0f, 400.0f);
  const float aspect = AspectOf(content);
  const float h = aspect > 0 ? w / aspect
                             : (content->GetPreferredHeight() > 0 ? content->GetPreferredHeight()
                                                                  : w);
  item->SetSize(w, h);
  content->SetSize(w, h);
  PlaceNewItem(node, item);
  node->InvalidateMeasure();

  if (editor && editor->IsEnabled()) {
    auto* record = new RVevoMapNodeChildMovementInfo();
    record->x = item->GetTargetX();
    record->y = item->GetTargetY();
    record->parentRelationship = item->parentRelationship;
    record->rContentRect = GetContentRect(node);
    record->pNode = node;
    editor->AddCreated(item, node->GetChildCount() - 1, kImageCreated, record, nullptr, false);
  }
  LayoutContent(node, false, false);
  RVevoMapLayout::RelayoutFromTop(node);
  if (!editor) return item;
  SelectInsertedItem(node, item, inside);
  editor->ScrollToControl(item, DpiScaleY(20.0f));
  node->Expand(false);
  editor->SetModified(true);
  editor->AutoSave(false);
  return item;
}

void RVevoMapNodeGeometry::FinishContentInsertion(RGUIVevoMapNode* node,
                                                  RGUIVevoMapNodeChild* item, bool activate,
                                                  bool doIt) {
  if (!doIt || !node || !item || !IsControlAlive(item, RGUIVevoMapNodeChild::kType)) return;
  SelectInsertedItem(node, item, activate);
  item->Invalidate();
}

bool RVevoMapNodeGeometry::FocusNodeText(RGUIVevoMapEditor* editor, RGUIControl* control) {
  if (!editor || !control || !IsControlAlive(control, RGUIVevoMapNode::kType)) return false;
  auto* node = static_cast<RGUIVevoMapNode*>(control);
  RGUIControl* text = GetNodeTitleControl(node);
  for (int i = 0; !text && i < node->GetChildCount(); ++i) {
    RGUIControl* child = node->GetChild(i);
    if (!child || child->ctControlType != RGUIVevoMapNodeChild::kType) continue;
    RGUIControl* content = child->GetChild(0);
    if (content && content->ctControlType == kMultilineTextType) text = content;
  }
  RGUIControl* item = text ? text->GetParent() : nullptr;
  if (!item) {
    if (RGUIPanel* canvas = editor->GetCanvas())
      canvas->ScrollToControl(node, DpiScaleY(80.0f), DpiScaleY(80.0f), DpiScaleY(100.0f),
                              DpiScaleY(80.0f), true, false, false, false, false, 1.5f, false,
                              true);
    return false;
  }
  item->SetHighlighted(true);
  editor->OnCommand(kContentSelected, item, nullptr, nullptr);
  item->Invalidate();
  // Text editing begins here once the editor's selection steps exist.
  return true;
}
