// Undo steps of nodes, lines and the whole map, the final destruction of a
// released branch, and the releases of nodes, lines and content wrappers.
// Each step runs with recording paused and only for a live control of the
// expected type (the dispatch in RGUIVevoMapEditorUndo.cpp checks both); a
// record of another kind than the code expects changes nothing.
//
// A node step costs what it changes: the branch is re-placed on the canvas
// by the incremental ordering, the grouped-node index is brought up to date
// for the branch only, and the layout values the step changed come back
// from a record of the branch and its parent, the rest from a layout run
// from the top.
#include <algorithm>

#include "foundation/RUndoRedoData.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RTextChangeInfo.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RBool.h"
#include "vevomap/document/RColorRGBAHistory.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RMapStylesUi.h"
#include "vevomap/document/RVevoMapBranchLayoutInfo.h"
#include "vevomap/document/RVevoMapConnAdjustInfo.h"
#include "vevomap/document/RVevoMapEditorUi.h"
#include "vevomap/document/RVevoMapFontChange.h"
#include "vevomap/document/RVevoMapNodeGroupingInfo.h"
#include "vevomap/document/RVevoMapNodeMovementInfo.h"
#include "vevomap/document/RVevoMapNodeReattachingInfo.h"
#include "vevomap/document/RVevoMapNodeSizingInfo.h"
#include "vevomap/document/RVevoMapThemeChange.h"

namespace {

constexpr int kSubNodeCreatedStep = 7034;
constexpr int kLineTapped = 6068;
constexpr int kLinePathButton = 6076;

const std::u16string kNodeTag = u"RGUIVevoMapNode";
const std::u16string kConnectionTag = u"RGUIVevoMapConnection";

template <typename T>
T* As(RUndoRedoData* data) {
  return dynamic_cast<T*>(data);
}

bool IsLiveNode(const RGUIVevoMapNode* node) {
  return node && IsControlAlive(node, RGUIVevoMapNode::kType);
}

bool HasChildTags(const RXMLTag* tag) { return tag && tag->GetChildCount() > 0; }

// The canvas child that a snapshot list entry names; null when its
// "ControlIndex" is outside the canvas.
RGUIControl* ListedControl(RGUIPanel* canvas, const RXMLTag* entry) {
  const int index = entry->GetAttributeInt(u"ControlIndex", -1);
  if (index < 0 || index >= canvas->GetChildCount()) return nullptr;
  return canvas->GetChild(index);
}

// A node named by a font record entry's "sNodePath": steps from the
// record's node separated by ".", "^" its parent, a number the sub-node of
// that key; null when a step leads nowhere.
RGUIVevoMapNode* NodeAtPath(RGUIVevoMapNode* node, const std::u16string& path) {
  size_t pos = 0;
  while (node && pos < path.size()) {
    size_t end = path.find(u'.', pos);
    if (end == std::u16string::npos) end = path.size();
    if (end - pos == 1 && path[pos] == u'^') {
      node = IsLiveNode(node->pParentNode) ? node->pParentNode : nullptr;
    } else {
      long key = 0;
      bool negative = false;
      bool digits = false;
      for (size_t i = pos; i < end; ++i) {
        const char16_t c = path[i];
        if (i == pos && c == u'-') {
          negative = true;
        } else if (c >= u'0' && c <= u'9' && key < 100000000) {
          key = key * 10 + (c - u'0');
          digits = true;
        } else {
          return nullptr;
        }
      }
      if (!digits) return nullptr;
      RGUIVevoMapNode* sub = node->GetSubNode(static_cast<int>(negative ? -key : key));
      node = IsLiveNode(sub) ? sub : nullptr;
    }
    pos = end + 1;
  }
  return node;
}

// A font record whose entries name their nodes by path holds exactly the
// nodes (and line texts) an edit reached.
bool IsPathFontRecord(const RXMLTag* tag) {
  return tag->GetChildCount() > 0 && tag->GetChildAt(0)->HasAttribute(u"sNodePath");
}

// The line from the node's parent, when both are alive.
RGUIVevoMapConnection* LiveLineInto(const RGUIVevoMapNode* node) {
  RGUIVevoMapConnection* line = node->GetParentConnection();
  return line && IsControlAlive(line, RGUIVevoMapConnection::kType) ? line : nullptr;
}

void RestoreFontChange(RGUIVevoMapNode* node, const RVevoMapFontChange& change) {
  for (const RVevoMapNodeFontState& state : change.nodes) {
    RGUIVevoMapNode* target = NodeAtPath(node, state.sNodePath);
    if (!target) continue;
    RGUIVevoMapNode::RestoreFontState(target, state);
    MarkGroupsDirty(target);
  }
  for (const RVevoMapFontChange::LineText& text : change.lines) {
    RGUIVevoMapNode* target = NodeAtPath(node, text.sNodePath);
    if (RGUIVevoMapConnection* line = target ? LiveLineInto(target) : nullptr)
      line->RestoreStyleSnapshot(text.style.get());
  }
}

void RestorePathFontRecord(RGUIVevoMapNode* node, const RXMLTag* tag) {
  for (uint32_t i = 0; i < tag->GetChildCount(); ++i) {
    const RXMLTag* entry = tag->GetChildAt(i);
    const std::u16string* path = entry->GetAttribute(u"sNodePath");
    RGUIVevoMapNode* target = path ? NodeAtPath(node, *path) : nullptr;
    if (!target) continue;
    if (entry->GetName() == kNodeTag) {
      RGUIVevoMapNode::RestoreFontSnapshot(target, entry);
      target->bForceColor = entry->GetAttributeBool(u"bForceColor", target->bForceColor);
      MarkGroupsDirty(target);
    } else if (entry->GetName() == kConnectionTag) {
      if (RGUIVevoMapConnection* line = LiveLineInto(target)) line->RestoreStyleSnapshot(entry);
    }
  }
}

}  // namespace

// ---- Nodes ----

namespace {

// A new sub-node took its siblings' colour groups from their indexes; taking
// it away or back colours the parent's branch again as its creation did.
void RecolourAfterSubNodeStep(RGUIVevoMapNode* parent, int code) {
  if (code != kSubNodeCreatedStep || !parent) return;
  if (auto fn = RVevoMapEditorUi::Get().applyColorSchemaDeferred)
    fn(parent, false, false, false, false);
}

}  // namespace

void RGUIVevoMapEditor::RecreateNodeStep(RGUIVevoMapNode* node, int code, int value,
                                         RUndoRedoData* data) {
  if (!pCanvas || pCanvas->HasChild(node)) return;
  RGUIVevoMapNode* parent = node->pParentNode;
  // The parent went for good since: there is nowhere to put the node back.
  if (parent && !IsLiveNode(parent)) return;
  ReinsertNode(parent, node, true, value);
  RecolourAfterSubNodeStep(parent, code);
  // The re-inserted branch is marked, so only it moves.
  OrderCanvas(true);
  if (parent) {
    parent->Invalidate();
    MarkGroupsDirty(parent);
  }
  if (auto* tag = As<RXMLTag>(data)) {
    RGUIVevoMapNode* root = node->GetRoot();
    RGUIVevoMapNode::RestoreLayoutSnapshot(root ? root : node, tag, false);
  } else {
    if (auto* layout = As<RVevoMapBranchLayoutInfo>(data)) layout->Restore();
    RelayoutFromTop(node);
  }
  Invalidate();
  ScrollToShow(node, 20.0f * pCanvas->GetZoomValue());
}

void RGUIVevoMapEditor::DeleteNodeStep(RGUIVevoMapNode* node, int code, RUndoRedoData* data) {
  if (!pCanvas || !pCanvas->HasChild(node)) return;
  RGUIVevoMapNode* parent = IsLiveNode(node->pParentNode) ? node->pParentNode : nullptr;
  RGUIVevoMapNode* root = parent ? parent->GetRoot() : nullptr;
  if (parent && !root) root = parent;
  DeleteNodeSubtree(node, true);
  RecolourAfterSubNodeStep(parent, code);
  UpdateGroupedNodeIndex({node});
  if (parent) {
    parent->Invalidate();
    MarkGroupsDirty(parent);
  }
  if (auto* tag = As<RXMLTag>(data)) {
    if (root) RGUIVevoMapNode::RestoreLayoutSnapshot(root, tag, false);
  } else {
    if (auto* layout = As<RVevoMapBranchLayoutInfo>(data)) layout->Restore();
    if (parent) RelayoutFromTop(parent);
  }
  node->Invalidate();
}

void RGUIVevoMapEditor::ApplyNodeChange(RGUIVevoMapNode* node, int code, bool /*isUndo*/,
                                        RUndoRedoData* rec, RUndoRedoData* other) {
  const float margin = pCanvas ? 20.0f * pCanvas->GetZoomValue() : 0.0f;
  const RXMLTag* tag = As<RXMLTag>(rec);
  switch (code) {
    case 7037: {
      auto* move = As<RVevoMapNodeMovementInfo>(rec);
      if (!move) return;
      node->SetUserPosition(move->fX, move->fY, move->bUserSet != 0, false);
      // Moved by hand: the layout places the node again.
      node->InvalidateMeasure();
      RelayoutFromTop(node);
      break;
    }
    case 7038: {
      auto* size = As<RVevoMapNodeSizingInfo>(rec);
      if (!size) return;
      const RRectF& r = size->rRect;
      node->AnimateToPosition(r.left, r.top);
      node->AnimateToSize(r.right - r.left, r.bottom - r.top);
      node->InvalidateMeasure();
      if (size->bUserSized)
        node->SetUserSize(true, r.right - r.left, r.bottom - r.top);
      else
        node->ClearUserSize();
      node->LayoutContent(false, false);
      RelayoutFromTop(node);
      break;
    }
    case 7039:
      if (!tag) return;
      RGUIVevoMapNode::RestoreShapeSnapshot(node, tag, false);
      node->LayoutContent(HasChildTags(tag) || HasChildTags(As<RXMLTag>(other)), false);
      RelayoutFromTop(node);
      MarkGroupsDirty(node);
      // The snapshot holds the shape as it was; applying the theme's level
      // style on top would change title colours and lines the step never
      // recorded, and the map would not come back as it was written.
      ScrollToShow(node, margin);
      return;
    case 7042:
      if (!tag) return;
      RGUIVevoMapNode::RestoreFrameSnapshot(node, tag, false);
      break;
    case 7043: {
      auto* group = As<RVevoMapNodeGroupingInfo>(rec);
      if (!group) return;
      if (group->bGrouped) {
        node->bOverrideGroupColor = group->bOverrideGroupColor;
        node->SetGrouping(group->cGroupFrame, group->cGroupFill, false,
                          group->bOverrideGroupColor);
      } else {
        node->RemoveGrouping(false);
        // The colours go back too: a map saved after the undo must not keep
        // the grouping's colours on an ungrouped node.
        node->cGroupFrame = group->cGroupFrame;
        node->cGroupFill = group->cGroupFill;
        node->bOverrideGroupColor = group->bOverrideGroupColor;
      }
      UpdateGroupedNodeIndex({node});
      break;
    }
    case 7045: {
      auto* place = As<RVevoMapNodeReattachingInfo>(rec);
      if (!place || (place->pParent && !IsLiveNode(place->pParent))) return;
      DeselectAll(true, true, true, false);
      // The recorded line goes back with the node (an undone line deletion).
      ReattachNode(this, node, place->pParent, place->pConnection, false, place->iIndex, false,
                   true, false);
      RGUIVevoMapNode::RestoreLayoutSnapshot(node, place->layout.get(), false);
      RGUIVevoMapNode::RestoreColorSnapshot(node, place->color.get(), false);
      RGUIVevoMapNode::RestoreFrameSnapshot(node, place->frame.get(), false);
      RGUIVevoMapNode::RestoreFontSnapshot(node, place->font.get());
      RGUIVevoMapNode::RestoreShapeSnapshot(node, place->shape.get(), false);
      bRelayoutRequested = true;
      node->Invalidate();
      break;
    }
    case 7051:
      if (!tag) return;
      RGUIVevoMapNode::RestoreSpacingSnapshot(node, tag);
      RelayoutFromTop(node);
      break;
    case 7052: {
      if (auto* fonts = As<RVevoMapFontChange>(rec)) {
        RestoreFontChange(node, *fonts);
        RelayoutFromTop(node);
        break;
      }
      if (!tag) return;
      if (IsPathFontRecord(tag)) {
        RestorePathFontRecord(node, tag);
        RelayoutFromTop(node);
        break;
      }
      RGUIVevoMapNode* parent = IsLiveNode(node->pParentNode) ? node->pParentNode : nullptr;
      if (tag->GetAttributeBool(u"bApplySiblings", false) && parent) {
        const int n = std::min(parent->GetSubNodeCount(), static_cast<int>(tag->GetChildCount()));
        for (int k = 0; k < n; ++k) {
          RGUIVevoMapNode* sibling = parent->GetSubNode(k);
          if (IsLiveNode(sibling))
            RGUIVevoMapNode::RestoreFontSnapshot(sibling, tag->GetChildAt(static_cast<uint32_t>(k)));
        }
      } else if (tag->GetChildCount() > 0) {
        RGUIVevoMapNode::RestoreFontSnapshot(node, tag->GetChildAt(0));
      }
      RelayoutFromTop(node);
      break;
    }
    case 3007: {
      if (!tag) return;
      RGUIVevoMapNode::RestoreLayoutSnapshot(node, tag, false);
      node->Invalidate();
      if (pCanvas) pCanvas->Invalidate();
      MarkGroupsDirty(node);
      const int changed = tag->GetAttributeInt(u"iConnectionChanged", -1);
      const auto line = node->connections.find(changed);
      if (line != node->connections.end() && line->second)
        ScrollToShow(line->second, 0.0f);
      else
        ScrollToShow(node, 40.0f);
      RelayoutFromTop(node);
      return;
    }
    case 3008:
      if (!tag) return;
      RGUIVevoMapNode::RestoreColorSnapshot(node, tag, false);
      node->Invalidate();
      break;
    default:
      return;
  }
  MarkGroupsDirty(node);
  ScrollToShow(node, margin);
}

// ---- Lines ----

void RGUIVevoMapEditor::RecreateCrossLinkStep(RGUIVevoMapConnection* connection) {
  RGUIVevoMapNode* origin = connection->origin;
  if (!IsLiveNode(origin) || !IsLiveNode(connection->target) ||
      origin->crossLinkIndexes->count(connection))
    return;
  origin->AddCrossLink(connection);
  DeselectAll(true, true, true, false);
  ScrollToShow(connection, 5.0f);
}

void RGUIVevoMapEditor::DeleteCrossLinkStep(RGUIVevoMapConnection* connection) {
  if (IsLiveNode(connection->origin)) connection->origin->RemoveCrossLink(connection);
  DeselectAll(true, true, true, false);
}

void RGUIVevoMapEditor::ApplyConnectionChange(RGUIVevoMapConnection* connection, int code,
                                              RUndoRedoData* rec) {
  const float margin = pCanvas ? 20.0f * pCanvas->GetZoomValue() : 0.0f;
  switch (code) {
    case 7049: {
      auto* visible = As<RBool>(rec);
      if (!visible) return;
      connection->bConnectionVisible = visible->bValue;
      connection->Invalidate();
      break;
    }
    case 7050: {
      auto* path = As<RVevoMapConnAdjustInfo>(rec);
      if (!path) return;
      connection->ptUserAdjustedOrigin = path->ptOrigin;
      connection->ptUserAdjustedTarget = path->ptTarget;
      connection->vecUserAdjustedMidPts.Assign(path->midPoints);
      connection->Invalidate();
      // The line comes back as a tap on it and its path button leave it:
      // selected with its handles shown (the tap lets go of the line held
      // before), so the user sees what changed and can go on shaping it.
      OnCommand(kLineTapped, connection, nullptr, nullptr);
      OnCommand(kLinePathButton, connection, nullptr, nullptr);
      break;
    }
    case 7053: {
      auto* text = As<RTextChangeInfo>(rec);
      if (!text) return;
      ApplyTextChange(connection->GetLabel(), *text);
      connection->Invalidate();
      break;
    }
    default:
      return;
  }
  ScrollToShow(connection, margin);
}

// ---- The map ----

void RGUIVevoMapEditor::ApplyMapChange(int code, RUndoRedoData* rec) {
  if (!pCanvas) return;
  const RXMLTag* list = As<RXMLTag>(rec);
  switch (code) {
    case 7048:
      if (auto* colour = As<RColorRGBAHistory>(rec)) pCanvas->SetBackgroundColor(colour->cValue);
      return;
    case 7054:
      if (auto* theme = As<RVevoMapThemeChange>(rec)) ReapplyStyles(theme, true);
      return;
    case 7055:
    case 7056:
    case 7057:
      break;
    default:
      return;
  }
  if (!list) return;
  for (uint32_t i = 0; i < list->GetChildCount(); ++i) {
    const RXMLTag* entry = list->GetChildAt(i);
    RGUIControl* control = entry ? ListedControl(pCanvas, entry) : nullptr;
    if (!control) continue;
    const bool isNode = control->ctControlType == RGUIVevoMapNode::kType;
    const bool isLine = control->ctControlType == RGUIVevoMapConnection::kType;
    if (code == 7055 && isNode && entry->GetName() == kNodeTag) {
      auto* node = static_cast<RGUIVevoMapNode*>(control);
      RGUIVevoMapNode::RestoreFontSnapshot(node, entry);
      node->LayoutContent(false, false);
      RelayoutFromTop(node);
      MarkGroupsDirty(node);
    } else if (code == 7056 && isNode && entry->GetName() == kNodeTag) {
      auto* node = static_cast<RGUIVevoMapNode*>(control);
      if (entry->GetAttributeBool(u"ApplyingNodeColor", false))
        RGUIVevoMapNode::RestoreFrameSnapshot(node, entry, false);
      else if (entry->GetAttributeBool(u"ApplyingNodeShape", false))
        RGUIVevoMapNode::RestoreShapeSnapshot(node, entry, false);
      node->LayoutContent(false, false);
      RelayoutFromTop(node);
      MarkGroupsDirty(node);
    } else if (isLine && (code == 7057 || (code == 7055 && entry->GetName() == kConnectionTag))) {
      static_cast<RGUIVevoMapConnection*>(control)->RestoreStyleSnapshot(entry);
    }
  }
  // Line styles move no node: a relayout of the whole map would make the
  // step cost the map's size.
  if (code != 7057) bRelayoutRequested = true;
}

void RGUIVevoMapEditor::ScrollToShow(RGUIControl* control, float margin) {
  if (pCanvas && control)
    pCanvas->ScrollToControl(control, margin, margin, margin, margin, true, false, false, false,
                             false, 1.5f, false, true);
}

// ---- Releases and the final destruction ----

void RGUIVevoMapEditor::DestroyNodeSubtree(RGUIVevoMapNode* node, bool removeFromParent) {
  if (!node) return;
  // Off the canvas and out of the tree (node count, parent maps, top-level
  // set and every cross-link from or into the branch), then every control
  // of the branch is queued for deletion.
  DeleteNodeSubtree(node, removeFromParent);
  if (pCanvas) pCanvas->Invalidate();
  DestroyDetachedNodeTree(node);
}

void RGUIVevoMapNode::DeleteCrossLink(RGUIVevoMapNode* node, RGUIVevoMapConnection* connection) {
  if (!node || !connection || !node->crossLinkIndexes->count(connection)) return;
  RGUIControl* canvas = connection->GetParent();
  // Leaves the maps, the target's set and the canvas.
  node->RemoveCrossLink(connection);
  if (canvas && canvas->HasChild(connection))
    canvas->DeleteChild(connection);
  else if (IsControlAlive(connection, RGUIVevoMapConnection::kType))
    connection->DeleteLater();
}

void RGUIVevoMapNode::OnHistoryRelease() {
  RGUIVevoMapEditor* editor =
      pEditor && IsControlAlive(pEditor, RGUIVevoMapEditor::kType) ? pEditor : nullptr;
  RGUIPanel* canvas = editor ? editor->GetCanvas() : nullptr;
  if (canvas && GetParent() == canvas && canvas->HasChild(this)) {
    editor->DestroyNodeSubtree(this, true);
    return;
  }
  // Off the canvas, the branch below is kept by nothing else either.
  if (IsControlAlive(this, kType)) DestroyDetachedNodeTree(this);
}

void RGUIVevoMapConnection::OnHistoryRelease() {
  if (!bIsCrossLink) return;
  // Still registered at its origin: leaving the maps first keeps them free
  // of a deleted line.
  if (IsLiveNode(origin) && origin->crossLinkIndexes->count(this)) {
    RGUIVevoMapNode::DeleteCrossLink(origin, this);
    return;
  }
  RGUIControl* parent = GetParent();
  if (parent && parent->HasChild(this))
    parent->DeleteChild(this);
  else if (IsControlAlive(this, kType))
    DeleteLater();
}

void RGUIVevoMapNodeChild::OnHistoryRelease() {
  RGUIControl* parent = GetParent();
  if (parent && parent->HasChild(this))
    parent->DeleteChild(this);
  else if (IsControlAlive(this, kType))
    DeleteLater();
}

void MarkGroupsDirty(RGUIVevoMapNode* node) {
  int steps = 0;
  for (RGUIVevoMapNode* n = node; IsLiveNode(n) && steps <= (1 << 24); n = n->pParentNode) {
    if (n->HasGroupFrame()) n->Invalidate();
    ++steps;
  }
}
