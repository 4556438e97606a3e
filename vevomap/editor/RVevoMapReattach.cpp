/*
 * Moves a node under another parent or makes it a root, and lifts a node on a long press.
 * ReattachNode does its refusals first, then stores the old place, moves the node, adapts its
 * styles and layout, writes the undo step and scrolls to the selection. The order matters, because
 * the old parent, root, line and snapshots can only be read before the move. The long press moves
 * nothing itself: it sends a command, marks the branch as dragged and shows a hint.
 */
#include "vevomap/editor/RVevoMapReattach.h"

#include <memory>

#include "foundation/RLang.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUITreeView.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RUserMessages.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RVevoMapNodeReattachingInfo.h"
#include "vevomap/editor/RVevoMapColorSchemas.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeToolBar.h"
#include "vevomap/editor/RVevoMapThemes.h"
#include "vevomap/editor/RVevoMapToolBarPlacement.h"

namespace {

constexpr int kReattachedCode = 7045;
constexpr int kMakeRootCommand = 6045;
constexpr int kCancelCommand = 6046;
constexpr int kLiftedCommand = 4005;
constexpr int kTopEdge = 1;

bool IsLiveNode(const RGUIVevoMapNode* node) {
  return node && IsControlAlive(node, RGUIVevoMapNode::kType);
}

std::u16string Tr(const char16_t* text) { return RLang::GetInstance().Translate(text, u""); }

}  // namespace

// The record grows with the branch, not with the map.
RVevoMapNodeReattachingInfo* RVevoMapReattach::TakePlace(RGUIVevoMapNode* node) {
  // The parent decides the other two links: for a top-level node, or one whose parent is no longer
  // alive, the record holds a null parent, a null line and index -1.
  auto* info = new RVevoMapNodeReattachingInfo();
  info->pParent = IsLiveNode(node->pParentNode) ? node->pParentNode : nullptr;
  info->pConnection = info->pParent ? node->GetParentConnection() : nullptr;
  info->iIndex = info->pParent ? node->GetIndexUnderParent() : -1;
  info->layout.reset(RGUIVevoMapNode::StoreLayoutSnapshot(node, true, false));
  info->color.reset(RGUIVevoMapNode::StoreColorSnapshot(node, true, false));
  info->font.reset(
      RGUIVevoMapNode::StoreFontSnapshot(node, true, true, true, true, true, true));
  info->frame.reset(RGUIVevoMapNode::StoreFrameSnapshot(node, true, false));
  info->shape.reset(RGUIVevoMapNode::StoreShapeSnapshot(node, true, false));
  return info;
}

namespace {

// Skipped while the outline is closed or the editor is loading or saving, so callers may use it
// freely.
void MarkOutline(RGUIVevoMapEditor* editor) {
  RGUITreeView* outline = editor->GetOutline();
  if (outline && outline->IsOpen() && !editor->IsLoading() && !editor->IsSaving())
    outline->RequestRebuild();
}

// A line the caller hands over is reused only while it joins nothing on a
// canvas: one taken by another place since would be torn out of it.
RGUIVevoMapConnection* FreeLine(RGUIVevoMapEditor* editor, RGUIVevoMapConnection* line) {
  if (!line || !IsControlAlive(line, RGUIVevoMapConnection::kType) || line->bIsCrossLink)
    return nullptr;
  RGUIPanel* canvas = editor->GetCanvas();
  return canvas && canvas->HasChild(line) ? nullptr : line;
}

void Refuse(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node, RGUIVevoMapNode* parent,
            bool noMakeRootOffer) {
  const std::u16string message =
      Tr(u"You cannot attach a node to a child of that node. Please select another node.");
  // Without the offer only a message appears and the selection stays as it was. With it, the
  // selection goes back from the refused parent to the node, the one Make Root is about.
  if (noMakeRootOffer) {
    ShowActionBarMessage(message, kTopEdge, 5000);
    return;
  }
  ShowActionBarWithTwoButtons(message, Tr(u"Cancel"), kCancelCommand, Tr(u"Make Root"),
                              kMakeRootCommand, editor, 0, true, kCancelCommand, false, kTopEdge);
  parent->Deselect(false);
  node->Select(true, false);
}

}  // namespace

void RVevoMapReattach::Install(RVevoMapEditorUi::Table& t) {
  t.reattachNode = &ReattachNode;
  t.nodeLongPress = &OnLongPress;
}

bool RVevoMapReattach::ReattachNode(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node,
                                    RGUIVevoMapNode* parent, RGUIVevoMapConnection* connection,
                                    bool select, int index, bool record, bool noMakeRootOffer,
                                    bool grouped) {
  if (!editor || !IsControlAlive(editor, RGUIVevoMapEditor::kType) || !IsLiveNode(node))
    return false;
  // A parent that is given but no longer alive is refused here; treating it like null would turn
  // the node into a root.
  if (parent && !IsLiveNode(parent)) return false;
  if (parent == node) return false;
  if (RGUIVevoMapNode::IsAncestorOf(node, parent)) {
    Refuse(editor, node, parent, noMakeRootOffer);
    return false;
  }
  // Old parent, root and line are read before the move, since afterwards the node's links describe
  // its new place.
  RGUIVevoMapNode* oldParent = IsLiveNode(node->pParentNode) ? node->pParentNode : nullptr;
  // A top-level node is its own root.
  RGUIVevoMapNode* oldRoot = node->GetRoot();
  if (!oldRoot) oldRoot = node;
  const bool recording = record && editor->IsEnabled();
  // Owned here until the undo step takes it, so a move that fails below frees the snapshots on
  // return.
  std::unique_ptr<RVevoMapNodeReattachingInfo> before(recording ? TakePlace(node) : nullptr);
  RGUIVevoMapConnection* oldLine = oldParent ? node->GetParentConnection() : nullptr;

  CloseAllActionBars();
  // The handed-over line goes along only if FreeLine accepts it, otherwise the move gets null. On
  // failure no style, selection or undo step has been touched, though the action bars are already
  // closed.
  if (!editor->MoveNodeToParent(node, parent, FreeLine(editor, connection), index)) return false;
  MarkOutline(editor);
  editor->bReattachPickMode = false;

  if (parent) {
    parent->InvalidateAll(false);
    parent->Deselect(false);
    parent->Expand(false);
  } else if (IsLiveNode(oldRoot)) {
    // A new root takes over the layout and direction of the root it came from, then the map's
    // theme. If it was top-level already, oldRoot is the node itself and it keeps its own layout.
    RVevoMapLayout::SetSubNodeLayout(node, oldRoot->eSubNodeLayout,
                                     oldRoot->eSubNodeLayoutDirection, true, true);
    RVevoMapThemes::SetTheme(editor, editor->mapTheme, false, false, true, node);
  }
  if (select) {
    node->Select(true, true);
    RVevoMapNodeToolBar::BuildNodeToolBar(editor, node);
  }
  editor->SetModified(true);

  // A root counts as depth 0 for the frame thickness. A move to root without recording skips this
  // block.
  if (parent || recording) {
    RVevoMapNodeAppearance::ApplyThemeFrameThickness(node, parent ? node->GetDepth() : 0);
    RelayoutFromTop(node);
    RVevoMapColorSchemas::ApplyColorSchemaDeferred(node, false, false, false, false);
  }
  if (recording) {
    // TakePlace runs a second time here, after the move, so the step pairs the old parent, line
    // and index with the new ones. Both records are handed to the editor.
    editor->AddChanged(node, kReattachedCode, before.release(), TakePlace(node), grouped);
  } else if (!parent && record && FreeLine(editor, oldLine)) {
    // No record keeps the line for an undo: nothing else names it.
    oldLine->DeleteLater();
  }

  // The old parent's tree is laid out as well, because the branch has left it and it may belong to
  // a different root.
  if (IsLiveNode(oldParent)) RelayoutFromTop(oldParent);
  editor->UpdateGroupedNodeIndex({node});
  if (RGUIPanel* canvas = editor->GetCanvas()) {
    canvas->InvalidateAll(false);
    // This is the editor's selected node, which need not be the moved one when select is false.
    RGUIVevoMapNode* selected = editor->pSelectedNode;
    if (IsLiveNode(selected)) {
      const float my = DpiScaleY(40);
      const float mx = DpiScaleX(40);
      canvas->ScrollToControl(selected, my, mx, my, mx, true, false, false, false, false, 1.5f,
                              false, true);
      RVevoMapToolBarPlacement::PlaceToolButtons(selected);
    }
  }
  MarkOutline(editor);
  return true;
}

// Answers true even for a dead node, so the result does not tell whether anything was lifted. The
// branch is marked and the hint shown even when no live editor gets the command.
bool RVevoMapReattach::OnLongPress(RGUIVevoMapNode* node, const RRectF& /*rect*/,
                                   float /*scale*/, float /*x*/, float /*y*/) {
  if (!IsLiveNode(node)) return true;
  RGUIVevoMapEditor* editor = node->GetEditor();
  if (editor && IsControlAlive(editor, RGUIVevoMapEditor::kType))
    editor->OnCommand(kLiftedCommand, node, nullptr, nullptr);
  RVevoMapLayout::MarkSubtreeDragged(node, true);
  ShowActionBarMessage(Tr(u"Drop over any other node to attach the selected node to it."),
                       kTopEdge, 5000);
  return true;
}
